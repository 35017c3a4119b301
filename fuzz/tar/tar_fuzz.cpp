// The tar reader on any bytes, plain or gzip-compressed: the listing as
// OpenArchive makes it, each member filled into the member record, and the
// full check that reads every member's data and the gzip trailers.
#include <cstdint>

#include "archivers/common/find_handles.h"
#include "archivers/tar/tar_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetInput(data, size);
    ArcListing* listing = TarMakeListing("C:\\in\\in.tar");
    if (listing) {
        ArcMemberInfo record;
        for (const ArcListedMember& member : listing->members) ArcFillMemberInfo(member, &record);
        delete listing;
    }
    TarCheck("C:\\in\\in.tar", 1);
    TarCheck("C:\\in\\in.tar", 2);
    return 0;
}
