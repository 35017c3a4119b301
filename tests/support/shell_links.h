#pragma once
#include <string>

// Writes a shell shortcut at `link` (a .lnk path) that leads to `target`,
// through the shell's link object. false when it could not be saved.
bool MakeShortcut(const std::string& link, const std::string& target);
