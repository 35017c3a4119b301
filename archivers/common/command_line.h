#pragma once
// Parsing the command strings that callers send to a library's command function,
// for example
//   e -a1 -jyc -x1 "C:\in\data.lzh" "C:\out\" "docs\a.txt" "pkg\*.*"
//   -x1 "C:\in\data.zip" "C:\out\" *.*
// Tokens are separated by blanks or tabs; a double-quoted token is taken
// verbatim without its quotes and is never a switch, so member names that begin
// with "-" or "@" stay names. Unquoted tokens beginning with "-" are switches
// wherever they stand; a lone "--" makes every later token a name.
#include <string>
#include <vector>

#include "archivers/common/report.h"

enum class ArcCommandSyntax {
    CommandLetter,  // The first plain word is a one-letter command ("e", "a"...).
    SwitchesOnly,   // No command word; the first plain word is the archive.
};

struct ArcCommand {
    char command = 0;                   // The command letter, lower case; 0 when none.
    std::vector<std::string> switches;  // Each with its leading "-", in order.
    std::string archive;                // The archive path (required).
    // The word after the archive when it ends with "\" or "/" (a folder); empty
    // when there is none. See ArcTakeDestinationFolder for the other form.
    std::string destination;
    // The member list without the bare wildcards, in order, quotes removed.
    std::vector<std::string> members;
    // True when the list held a bare "*.*" or "*", or no names at all.
    bool allMembers = false;
};

// Parses `line`. On failure returns false and puts a one-line reason into *error.
bool ArcParseCommand(const char* line, ArcCommandSyntax syntax, ArcCommand* command,
                     std::string* error);

// True when `name` (for example "-x1") was given exactly, ASCII case ignored.
bool ArcHasSwitch(const ArcCommand& command, const char* name);
// The text after `prefix` of the last switch that begins with it ("-jm" in
// "-jm2" gives "2"), or nullptr when there is none. ASCII case is ignored.
const char* ArcSwitchValue(const ArcCommand& command, const char* prefix);

// When no destination ended with a separator but the first member names an
// existing folder, takes it as the destination. Returns true when one is set.
bool ArcTakeDestinationFolder(ArcCommand* command);

// The start of a command function: the report begun in the caller's buffer
// and the line parsed. A line that cannot be parsed gets one report line, the
// parser's message after `errorPrefix` ("" or "error: "), and false.
bool ArcBeginCommand(const char* commandLine, ArcCommandSyntax syntax, const char* errorPrefix, char* output,
                     unsigned long outputSize, ArcReport* report, ArcCommand* command);
