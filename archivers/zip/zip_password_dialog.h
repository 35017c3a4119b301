#pragma once
#include <windows.h>

#include <cstddef>

#include "archivers/common/password_dialog.h"

// Room for a password, terminating zero included (traditional encryption uses
// the bytes as typed; Info-ZIP takes up to 80).
constexpr size_t ZipPasswordCapacity = ArcPasswordCapacity;

enum class ZipPasswordPurpose {
    Encrypt,  // Asked twice; both must agree.
    Decrypt,  // For the member named in the prompt.
};

// Asks for a password in the kit's password dialog (the template in this
// library's resources), owned by `owner`. Returns false when the
// user cancels. The text lives only in `password`, which the caller wipes with
// WipeSecret when done; it is never written to a report or a trace.
bool AskZipPassword(HWND owner, ZipPasswordPurpose purpose, const char* memberName, char* password,
                    size_t capacity);
