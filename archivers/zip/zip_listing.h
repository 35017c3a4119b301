#pragma once
#include "archivers/common/find_handles.h"
#include "archivers/zip/zip_directory.h"

// Flag bits of the member record's flag word as unzip32.dll reports them.
constexpr uint32_t ZipEntryFlagEncrypted = 0x0001;        // Needs a password.
constexpr uint32_t ZipEntryFlagSizeExceeds32 = ArcFlagSizeOver32;  // A size was capped at 0xFFFFFFFF.

// Windows attribute bits of a member (folder, read-only, hidden...), from the
// DOS attributes or the Unix mode the archive carries.
uint32_t MemberAttributes(const ZipMember& member);

// The member as FindFirst and FindNext report it.
ArcListedMember ListedMember(const ZipMember& member);
// Every member of the directory so (allocated with new).
ArcListing* ZipListingOf(const ZipDirectory& directory);
