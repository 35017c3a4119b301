#pragma once
// The password that opened an archive's encrypted headers for a listing, kept
// for the next command on the same file. Pakelo lists an archive and then
// extracts or tests it, each a call of its own; without this the user would
// type the password of an archive with encrypted names twice for one
// extraction. One file at a time; the password is wiped when a command takes
// it, when another file's password is kept, and when the library is unloaded.
#include "archivers/rar/rar_archive.h"

// Keeps `password` (when given) for the file at `archivePath`.
void RarRememberPassword(const char* archivePath, const rar::RarPassword& password);
// Moves the password kept for the file into *password when the file is the
// same as when it was kept (path, size, time, identity, end bytes); either way
// nothing stays kept afterwards. False when there was none for this file.
bool RarTakeRememberedPassword(const char* archivePath, rar::RarPassword* password);
