#pragma once
#include <windows.h>

#include <cstddef>

// Room for a password, terminating zero included.
constexpr size_t ArjPasswordCapacity = 128;

// Asks for the password of a garbled member in the library's own modal dialog
// (a template in the library's resources, masked edit), owned by `owner`.
// `again` says that the password given before did not fit this member.
// Returns false when the user cancels. The text lives only in `password`,
// which the caller wipes with ArjWipePassword when done; it is never written
// to a report or a trace.
bool AskArjPassword(HWND owner, const char* memberName, bool again, char* password, size_t capacity);

void ArjWipePassword(char* password, size_t capacity);
