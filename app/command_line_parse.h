#pragma once
#include <string>
#include <vector>

// Reading a command line (8-bit text in the ANSI code page, without the
// program's own name) into tokens and verb options. Pure functions: no
// windows, no files, no settings.

// The text cut at every blank outside double quotes. The quotes are removed
// and only switch the inside-quotes state, which carries over from one token
// to the next; a double-byte character is taken whole. There is always one
// token more than blanks outside quotes, so two blanks in a row give an empty
// token.
std::vector<std::string> SplitCommandTokens(const char* commandLine);

// How many tokens from the front can be read: reading stops at the first token
// shorter than two bytes, or too long for a path buffer (MAX_PATH with its zero).
int ReadableTokenCount(const std::vector<std::string>& tokens);

// Whether the text is in the verb form: a letter, '#' and a blank.
bool IsVerbForm(const char* commandLine);

// One option's value: the character after the option letter minus '0', stored
// as given (':' gives 10, ';' gives 11, a letter well above 11).
struct OptionValue {
    bool given = false;
    int value = 0;
};

struct VerbRequest {
    char verb = 0;             // The letter before '#', as written.
    OptionValue autoFolder;    // -m (e#)
    OptionValue ignoreFolders; // -n (e#)
    OptionValue openAfter;     // -o (e#)
    OptionValue format;        // -t (c#)
    OptionValue selfExtracting;// -s (c#)
    bool hasDestination = false;
    std::string destination;   // -d (e#, c#): the rest of the token.
    int firstFile = 0;         // Index of the first token after the options.
};

// Reads the verb and its options from the tokens of a verb-form command line.
// Options are the readable tokens from the second on that begin with '-'; each
// verb takes only its own letters, every other letter is read and ignored.
VerbRequest ParseVerbRequest(const std::vector<std::string>& tokens);
