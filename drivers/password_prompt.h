#pragma once
#include <windows.h>

#include <cstddef>

// Room for a password typed into the prompt, terminating zero included.
constexpr size_t PasswordCapacity = 256;

// Asks for the password to set, masked, modal to owner. True when the user
// confirmed (password then holds the text); false when cancelled (password is
// then empty). The caller wipes the buffer when it is done with it.
bool PromptPassword(HWND owner, char* password, size_t capacity);
