#pragma once
#include <cstddef>
#include <cstdint>

#include "drivers/archive_entry.h"

// The text listing that ish32.dll gives of an ISH file, turned into entries.
// The listing has seven heading lines; the records start at the second
// character of the eighth line and end at a line that begins with '-'. Each
// record is a name line and a data line whose first blank-separated token is
// the size and whose fourth is the method.
//
// Reads at most `length` bytes of `text` (it need not be terminated) and
// fills at most `capacity` entries; a short listing, one that ends without
// its closing line, or one whose record stops halfway gives the entries
// complete so far. Names are cut to what fileName holds (whole double-byte
// characters only), methods to 7 characters, tokens to 63.
int32_t ParseIshListing(const char* text, size_t length, ArchiveEntry* entries, int32_t capacity);
