#pragma once
#include "archivers/common/find_handles.h"
#include "archivers/zip/zip_directory.h"

// Flag bits of the member record's flag word as unzip32.dll reports them.
constexpr uint32_t ZipEntryFlagEncrypted = 0x0001;        // Needs a password.
constexpr uint32_t ZipEntryFlagSizeExceeds32 = 0x40000000;  // A size was capped at 0xFFFFFFFF.

// Sizes as the 32-bit member record can hold them: a member past 4 GB shows
// 0xFFFFFFFF (the largest size the record has) rather than a wrapped, wrong size.
uint32_t CappedSize(uint64_t size);

// Windows attribute bits of a member (folder, read-only, hidden...), from the
// DOS attributes or the Unix mode the archive carries.
uint32_t MemberAttributes(const ZipMember& member);

// The member as FindFirst and FindNext report it.
ArcListedMember ListedMember(const ZipMember& member);
