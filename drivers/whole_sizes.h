#pragma once
#include <cstdint>

#include "drivers/archive_entry.h"

// The member record holds 32-bit sizes; a member of 4 GiB or more shows
// 0xFFFFFFFF there. Libraries that export <prefix>GetOriginalSizeEx give the
// whole size of the member found last; the listing keeps those sizes here,
// by position, for the entry table it filled last.

// Starts a new record of sizes for the entry table `entries`.
void BeginWholeSizes(const ArchiveEntry* entries);
// The whole uncompressed size of entries[index], as the listing found it.
void NoteWholeSize(const ArchiveEntry* entries, int32_t index, uint64_t size);
// The whole uncompressed size of entries[index]: the one the listing noted for
// that table, or else the record's own 32-bit size.
uint64_t WholeSizeOf(const ArchiveEntry* entries, int32_t index);
