#pragma once
#include <cstdint>
#include <string>

// Small helpers shared by the ZIP tests: deterministic contents and a way to
// lay out a folder of files.
std::string CompressibleText(size_t length);
std::string RandomBytes(size_t length, uint32_t seed);
// Writes `contents` to folder + relative name, creating the folders on the way
// (the name uses '\').
bool PutFile(const std::string& folder, const std::string& relativeName, const std::string& contents);
std::string ShellQuote(const std::string& text);

// An archive of one deflated member whose ZIP64 fields claim `claimedSize`
// bytes (its data is `data`, not a real deflate stream), with a ZIP64 end
// record and locator: listing works, decoding fails.
std::string HandMadeZip64Archive(const std::string& name, const std::string& data, uint64_t claimedSize);

// Two stored members whose data overlap: a.txt's data holds b.txt's whole local
// record, or (sameHeader) two central entries name one local header.
std::string OverlappingMembersArchive(bool sameHeader);
