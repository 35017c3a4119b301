// The pax extended-header parser and the header field readers on any bytes.
#include <cstdint>
#include <string>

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
    std::string ansi;
    TarUtf8ToAnsi(std::string(reinterpret_cast<const char*>(data), size), &ansi);
    return 0;
}
