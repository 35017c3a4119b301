#pragma once
// Byte-level changes to ZIP archives that reference tools made, for fixtures
// no tool writes.
#include <map>
#include <string>

// Turns the WinZip AES members of an archive made as AE-2 (CRC 0; 7-Zip writes
// no other) into AE-1: the record's version becomes 1 and the CRC of the
// member's contents (looked up by stored name) goes into the local and central
// headers. The encrypted data and its authentication code stay valid, as they
// cover neither.
bool ConvertAesToAe1(std::string* bytes, const std::map<std::string, std::string>& contents);
