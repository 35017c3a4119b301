#pragma once
#include <cstddef>

// The command line of a console archiver, built one quoted argument at a time.

// A tool's arguments are collected in one buffer of this size (the longest
// command line a process can be started with).
constexpr size_t ConsoleCommandCapacity = 32768;

struct ConsoleArguments {
    char text[ConsoleCommandCapacity];
    bool tooLong;  // Something did not fit: the command is refused, never cut.
};

void StartConsoleArguments(ConsoleArguments* arguments);
// Adds one argument, quoted so that a program that splits its command line by
// the usual C runtime rules receives it unchanged.
void AddConsoleArgument(ConsoleArguments* arguments, const char* argument);
// Adds every name of a MemberList (quoted names separated by blanks, or the
// bare "*.*") as one argument each. A name that begins with '-' or '@' would
// be taken for a switch or a list file; callers put the names after the
// tool's end-of-switches marker ("--") where the tool has one.
void AddConsoleMemberList(ConsoleArguments* arguments, const char* memberList);

// Quotes one argument: in double quotes, backslashes before a quote or before
// the closing quote doubled, embedded quotes escaped; a Shift-JIS second byte
// of 0x5C is part of its character, not a backslash. False when the result
// does not fit `capacity`, or when a lead byte without its second byte stands
// before a quote or at the end, which no quoting hands over intact (the
// destination then holds "").
bool QuoteConsoleArgument(const char* argument, char* destination, size_t capacity);
