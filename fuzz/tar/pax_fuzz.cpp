// The pax extended-header parser, the header field readers and the kit's
// member-name decoder (UTF-8 marked or not) on any bytes.
#include <cstdint>
#include <string>

#include "archivers/common/member_name.h"
#include "archivers/tar/tar_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TarPaxValues values;
    TarParsePax(reinterpret_cast<const char*>(data), size, &values);
    if (size >= TarBlockSize) {
        TarChecksumMatches(data);
        int64_t number = 0;
        TarParseNumber(data + TarSizeOffset, TarSizeWidth, &number);
        TarParseNumber(data + TarMtimeOffset, TarMtimeWidth, &number);
        TarHeaderName(data);
        TarHeaderLinkName(data);
    }
    ArcMemberName name;
    ArcDecodeMemberName(reinterpret_cast<const char*>(data), size, ArcNameMark::Utf8, &name);
    ArcDecodeMemberName(reinterpret_cast<const char*>(data), size, ArcNameMark::None, &name);
    return 0;
}
