#include "archivers/tar/tar_header.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Largest value of an 11-digit octal field (8 GiB - 1).
constexpr uint64_t OctalElevenLimit = 077777777777ull;

std::string FieldText(const unsigned char* field, size_t width) {
    size_t length = 0;
    while (length < width && field[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

void PutOctal(unsigned char* field, size_t width, uint64_t value) {
    // width - 1 digits and a terminating NUL.
    char text[32];
    snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
    memcpy(field, text, width - 1);
    field[width - 1] = 0;
}

// GNU base-256: 0x80 (or 0xFF for a negative value) in the first byte, the
// value big-endian in two's complement in the rest.
void PutBase256(unsigned char* field, size_t width, int64_t value) {
    uint64_t bits = static_cast<uint64_t>(value);
    for (size_t i = width; i-- > 1;) {
        field[i] = static_cast<unsigned char>(bits & 0xFF);
        bits = value < 0 ? (bits >> 8) | (0xFFull << 56) : bits >> 8;
    }
    field[0] = value < 0 ? 0xFF : 0x80;
}

void PutNumber(unsigned char* field, size_t width, int64_t value) {
    if (value >= 0 && static_cast<uint64_t>(value) <= OctalElevenLimit) PutOctal(field, width, value);
    else PutBase256(field, width, value);
}

bool ParseDecimal(const std::string& text, bool allowFraction, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (allowFraction && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= text.size()) return false;
    uint64_t result = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        if (result > (INT64_MAX - 9) / 10) return false;
        result = result * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (digits == 0) return false;
    if (i < text.size()) {
        if (!allowFraction || text[i] != '.') return false;
        for (++i; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9') return false;
    }
    *value = negative ? -static_cast<int64_t>(result) : static_cast<int64_t>(result);
    return true;
}

}  // namespace

bool TarBlockIsZero(const unsigned char* block) {
    for (size_t i = 0; i < TarBlockSize; ++i)
        if (block[i] != 0) return false;
    return true;
}

bool TarChecksumMatches(const unsigned char* block) {
    int64_t stored = 0;
    if (!TarParseNumber(block + TarChecksumOffset, TarChecksumWidth, &stored)) return false;
    // A field of blanks or zeros gives 0, which no real header sums to.
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (size_t i = 0; i < TarBlockSize; ++i) {
        bool inField = i >= TarChecksumOffset && i < TarChecksumOffset + TarChecksumWidth;
        unsigned char c = inField ? ' ' : block[i];
        unsignedSum += c;
        signedSum += static_cast<signed char>(c);
    }
    return stored == static_cast<int64_t>(unsignedSum) || stored == signedSum;
}

bool TarParseNumber(const unsigned char* field, size_t width, int64_t* value) {
    if (width == 0) return false;
    if (field[0] == 0x80 || field[0] == 0xFF) {
        bool negative = field[0] == 0xFF;
        uint64_t bits = 0;
        for (size_t i = 1; i < width; ++i) {
            // Every byte but the last eight must be the sign's fill.
            if (width - i > 8) {
                if (field[i] != (negative ? 0xFF : 0x00)) return false;
                continue;
            }
            bits = (bits << 8) | field[i];
        }
        int64_t result = static_cast<int64_t>(bits);
        if (negative ? result >= 0 : result < 0) return false;
        *value = result;
        return true;
    }
    size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    uint64_t result = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (result >> 60) return false;
        result = (result << 3) | static_cast<uint64_t>(field[i] - '0');
    }
    for (; i < width; ++i)
        if (field[i] != ' ' && field[i] != 0) return false;
    *value = static_cast<int64_t>(result);
    return true;
}

std::string TarHeaderName(const unsigned char* block) {
    std::string name = FieldText(block + TarNameOffset, TarNameWidth);
    // Only POSIX ustar headers have the prefix; GNU headers ("ustar  ") keep
    // other fields there.
    if (memcmp(block + TarMagicOffset, "ustar\0", 6) == 0) {
        std::string prefix = FieldText(block + TarPrefixOffset, TarPrefixWidth);
        if (!prefix.empty()) name = prefix + "/" + name;
    }
    return name;
}

std::string TarHeaderLinkName(const unsigned char* block) { return FieldText(block + TarLinkOffset, TarLinkWidth); }

bool TarParsePax(const char* data, size_t length, TarPaxValues* values) {
    size_t at = 0;
    while (at < length) {
        // Zero padding after the last record ends the header.
        if (data[at] == 0) break;
        size_t digitsEnd = at;
        uint64_t recordLength = 0;
        while (digitsEnd < length && data[digitsEnd] >= '0' && data[digitsEnd] <= '9') {
            recordLength = recordLength * 10 + static_cast<uint64_t>(data[digitsEnd] - '0');
            if (recordLength > length) return false;
            ++digitsEnd;
        }
        if (digitsEnd == at || digitsEnd >= length || data[digitsEnd] != ' ') return false;
        if (recordLength < digitsEnd - at + 3 || recordLength > length - at) return false;
        size_t end = at + static_cast<size_t>(recordLength);
        if (data[end - 1] != '\n') return false;
        std::string record(data + digitsEnd + 1, end - 1 - (digitsEnd + 1));
        size_t equals = record.find('=');
        if (equals == std::string::npos || equals == 0) return false;
        std::string key = record.substr(0, equals), value = record.substr(equals + 1);
        int64_t number = 0;
        if (key == "path") {
            values->havePath = true;
            values->path = value;
        } else if (key == "linkpath") {
            values->haveLinkPath = true;
            values->linkPath = value;
        } else if (key == "size") {
            if (!ParseDecimal(value, false, &number)) return false;
            values->haveSize = true;
            values->size = static_cast<uint64_t>(number);
        } else if (key == "mtime") {
            if (!ParseDecimal(value, true, &number)) return false;
            values->haveMtime = true;
            values->mtime = number;
        } else if (key == "hdrcharset") {
            values->binaryNames = value == "BINARY";
        } else if (key.compare(0, 11, "GNU.sparse.") == 0) {
            values->sparse = true;
        }
        at = end;
    }
    return true;
}

void TarBuildHeader(const TarHeaderFields& fields, unsigned char* block) {
    memset(block, 0, TarBlockSize);
    memcpy(block + TarNameOffset, fields.name.data(), fields.name.size() < TarNameWidth ? fields.name.size() : TarNameWidth - 1);
    PutOctal(block + TarModeOffset, TarModeWidth, fields.mode & 07777);
    PutOctal(block + TarUidOffset, TarIdWidth, 0);
    PutOctal(block + TarGidOffset, TarIdWidth, 0);
    PutNumber(block + TarSizeOffset, TarSizeWidth, static_cast<int64_t>(fields.size));
    PutNumber(block + TarMtimeOffset, TarMtimeWidth, fields.mtime);
    block[TarTypeOffset] = static_cast<unsigned char>(fields.type);
    memcpy(block + TarLinkOffset, fields.linkName.data(),
           fields.linkName.size() < TarLinkWidth ? fields.linkName.size() : TarLinkWidth - 1);
    memcpy(block + TarMagicOffset, "ustar  ", 8);  // GNU magic and version, NUL included.
    memset(block + TarChecksumOffset, ' ', TarChecksumWidth);
    unsigned sum = 0;
    for (size_t i = 0; i < TarBlockSize; ++i) sum += block[i];
    char text[16];
    snprintf(text, sizeof text, "%06o", sum);
    memcpy(block + TarChecksumOffset, text, 6);
    block[TarChecksumOffset + 6] = 0;
    block[TarChecksumOffset + 7] = ' ';
}

void TarBuildLongNameHeader(char type, uint64_t length, unsigned char* block) {
    TarHeaderFields fields;
    fields.name = "././@LongLink";
    fields.type = type;
    fields.mode = 0644;
    fields.size = length;
    TarBuildHeader(fields, block);
}
