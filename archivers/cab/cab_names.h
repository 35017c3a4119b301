#pragma once
// Member names between the ANSI code page and UTF-8 (the cabinet attribute
// _A_NAME_IS_UTF marks names stored as UTF-8).
#include <string>

// False when the text is no valid UTF-8 or has characters the ANSI code page
// lacks; *ansi then holds the name with "_" for each of them.
bool CabUtf8ToAnsi(const std::string& utf8, std::string* ansi);
