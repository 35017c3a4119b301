#pragma once
// Which archive members a member list names. Names and patterns are compared
// with "\" and "/" as the same separator, ASCII letters in either case, and
// double-byte characters byte for byte; leading separators are ignored.
//   "*.*" or "*"        every member
//   "dir\*.*", "dir\*"  the folder entry dir and everything below it
//   "dir"               the member dir, or the folder dir with everything below it
//   "*.txt", "a?.c"     wildcards; "*" also crosses separators, and "*.*" stands
//                        for any name, with or without a point
#include "archivers/common/command_line.h"

bool ArcPatternMatches(const char* pattern, const char* memberName);

// True when the member is named by the command's list (or the list is all members).
bool ArcMemberSelected(const ArcCommand& command, const char* memberName);

// Marks which entries of the list matched at least once, so that a library can
// report the names that matched nothing.
struct ArcMemberSelection {
    const ArcCommand* command = nullptr;
    std::vector<bool> used;  // One per command->members entry.
};
void ArcBeginSelection(ArcMemberSelection* selection, const ArcCommand& command);
bool ArcSelectMember(ArcMemberSelection* selection, const char* memberName);
