#pragma once
// What a library last learnt about one archive file, for the next call about
// the same file: Pakelo checks an archive and lists it at once, and tests it
// after listing it, each a call of its own. Walking an archive's headers twice
// costs a second pass over every header, and inside gzip a second decoding of
// the whole stream; a call that finds the file unchanged answers from here.
//
// One file is remembered at a time. The file is the same while its path, size,
// last write time, volume, file index and the bytes at its two ends are: an
// archive that is rewritten, replaced or appended to is read afresh, even
// within the clock tick of its last write. The libraries' own commands forget
// everything before they run, since they may change archives.
#include <cstdint>
#include <string>

#include "archivers/common/find_handles.h"

struct ArcFileKey {
    std::string path;
    uint64_t size = 0;
    uint64_t writeTime = 0;
    uint32_t volume = 0;
    uint64_t fileIndex = 0;
    uint64_t endsDigest = 0;  // Of the first and the last 4 KiB.
};

// The key of the file as it is now; false when it cannot be opened.
bool ArcFileKeyOf(const char* path, ArcFileKey* key);

// Verdicts of the two check modes: -1 not known yet, 0 refused, 1 accepted.
struct ArcFileVerdicts {
    int basic = -1;
    int full = -1;
};

// Remembers what is known about the file. Known verdicts are added to what was
// known of the same file (any other file is forgotten); `listing` (may be
// null, taken over) is kept for the next ArcTakeListing.
void ArcRememberFile(const ArcFileKey& key, ArcFileVerdicts verdicts, ArcListing* listing = nullptr);
// The verdicts known for the file (both -1 for another file).
ArcFileVerdicts ArcRecallVerdicts(const ArcFileKey& key);
// The listing kept for the file, handed over to the caller (the verdicts stay),
// or nullptr.
ArcListing* ArcTakeListing(const ArcFileKey& key);
// Forgets everything (the memory of a kept listing too).
void ArcForgetFiles();
