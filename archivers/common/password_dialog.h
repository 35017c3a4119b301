#pragma once
// The libraries' own password dialog: a modal dialog from the template
// ARC_IDD_PASSWORD in the calling library's resources (masked edits), owned
// by the caller's window. An empty password, or a confirmation that differs,
// is refused with a warning and the dialog stays open. The typed text lives
// only in the caller's buffer, which the caller wipes (ArcWipeSecret) when
// done; the edits are emptied before the dialog goes. It is never written to
// a report or a trace.
#include <windows.h>

#include <cstddef>

#include "archivers/common/password_dialog_ids.h"

// Room for a password, terminating zero included.
constexpr size_t ArcPasswordCapacity = 128;

// `prompt` is the line above the edit. With `twice` the password is typed a
// second time into the confirmation line; otherwise that line (when the
// template has one) is hidden and the buttons move up into its place.
// False when the user cancels (the buffer is then wiped).
bool ArcAskPassword(HWND owner, const char* prompt, bool twice, char* password, size_t capacity);
// The same, reading the text as UTF-16.
bool ArcAskPasswordW(HWND owner, const char* prompt, wchar_t* password, size_t capacity);

void ArcWipeSecret(void* data, size_t size);
