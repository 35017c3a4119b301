#pragma once
#include <windows.h>

#include <cstddef>

#include "archivers/common/password_dialog.h"

// Room for a password, terminating zero included.
constexpr size_t ArjPasswordCapacity = ArcPasswordCapacity;

// Asks for the password of a garbled member in the kit's password dialog
// (the template in this library's resources), owned by `owner`. `again` says
// that the password given before did not fit this member. Returns false when
// the user cancels. The caller wipes `password` with ArcWipeSecret when done.
bool AskArjPassword(HWND owner, const char* memberName, bool again, char* password, size_t capacity);
