#include "archivers/common/member_name.h"

#include <windows.h>

#include <vector>

#include "archivers/common/kit_text.h"

namespace {

// Decodes one UTF-8 sequence at bytes[*at]; false for anything invalid.
bool NextCodePoint(const unsigned char* bytes, size_t length, size_t* at, unsigned* codePoint) {
    unsigned char first = bytes[*at];
    if (first < 0x80) {
        *codePoint = first;
        *at += 1;
        return true;
    }
    size_t count;
    unsigned value, minimum;
    if (first >= 0xC2 && first <= 0xDF) {
        count = 1, value = first & 0x1F, minimum = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        count = 2, value = first & 0x0F, minimum = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        count = 3, value = first & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    if (length - *at <= count) return false;
    for (size_t i = 1; i <= count; ++i) {
        unsigned char next = bytes[*at + i];
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *codePoint = value;
    *at += count + 1;
    return true;
}

}  // namespace

bool ArcIsMultiByteUtf8(const char* bytes, size_t length) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    bool multiByte = false;
    for (size_t at = 0; at < length;) {
        unsigned codePoint = 0;
        if (!NextCodePoint(text, length, &at, &codePoint)) return false;
        if (codePoint >= 0x80) multiByte = true;
    }
    return multiByte;
}

bool ArcUtf8ToWide(const char* bytes, size_t length, std::wstring* wide) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    std::wstring result;
    result.reserve(length);
    for (size_t at = 0; at < length;) {
        unsigned codePoint = 0;
        if (!NextCodePoint(text, length, &at, &codePoint)) return false;
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            result += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
            result += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result += static_cast<wchar_t>(codePoint);
        }
    }
    wide->swap(result);
    return true;
}

std::wstring ArcCodePageToWide(const char* bytes, size_t length) {
    // Lone lead bytes (and NULs inside the stored name) are made plain first, so
    // that the conversion sees only whole characters.
    std::string clean(bytes, length);
    for (size_t i = 0; i < clean.size();) {
        unsigned char c = static_cast<unsigned char>(clean[i]);
        if (ArcIsLeadByte(c)) {
            if (i + 1 < clean.size() && ArcIsTrailByte(static_cast<unsigned char>(clean[i + 1]))) {
                i += 2;
                continue;
            }
            clean[i] = '_';
        } else if (c == 0) {
            clean[i] = '_';
        }
        i += 1;
    }
    if (clean.empty() || clean.size() > 0x7FFFFFF) return std::wstring(clean.size(), L'_');
    int size = static_cast<int>(clean.size());
    int wideLength = MultiByteToWideChar(CP_ACP, 0, clean.data(), size, nullptr, 0);
    if (wideLength <= 0) return std::wstring(clean.size(), L'_');
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(CP_ACP, 0, clean.data(), size, wide.data(), wideLength);
    return std::wstring(wide.data(), wide.size());
}

std::string ArcWideToCodePage(const std::wstring& wide, bool* lossy) {
    *lossy = false;
    if (wide.empty()) return std::string();
    if (wide.size() > 0x3FFFFFF) {
        *lossy = true;
        return std::string(wide.size(), '_');
    }
    int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "_", &usedDefault);
    if (length <= 0) {
        *lossy = true;
        return std::string(wide.size(), '_');
    }
    std::vector<char> text(static_cast<size_t>(length));
    usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length, "_", &usedDefault);
    *lossy = usedDefault != FALSE;
    return std::string(text.data(), text.size());
}

void ArcDecodeMemberName(const char* bytes, size_t length, ArcNameMark mark, ArcMemberName* name) {
    *name = ArcMemberName();
    // Plain ASCII without NULs reads the same in UTF-8 and in every ANSI code
    // page, one character a byte: the conversions below (four system calls a
    // name) would give the bytes back.
    bool ascii = length > 0;
    for (size_t i = 0; ascii && i < length; ++i) ascii = bytes[i] > 0 && static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        name->wide.assign(bytes, bytes + length);
        name->listing.assign(bytes, length);
        name->fromUtf8 = mark == ArcNameMark::Utf8;
        return;
    }
    bool utf8 = false;
    if (mark == ArcNameMark::Utf8) utf8 = ArcUtf8ToWide(bytes, length, &name->wide);
    else if (ArcIsMultiByteUtf8(bytes, length)) utf8 = ArcUtf8ToWide(bytes, length, &name->wide);
    if (utf8) {
        // A NUL inside the name would cut it short in every later call.
        for (wchar_t& c : name->wide)
            if (c == 0) c = L'_';
        name->fromUtf8 = true;
        name->listing = ArcWideToCodePage(name->wide, &name->listingLossy);
        return;
    }
    name->wide = ArcCodePageToWide(bytes, length);
    // The listing keeps the archive's bytes, only made whole: what was a lone
    // lead byte or a NUL is "_" in both forms.
    name->listing = ArcWideToCodePage(name->wide, &name->listingLossy);
    std::string kept(bytes, length);
    bool plain = true;
    for (size_t i = 0; i < kept.size();) {
        unsigned char c = static_cast<unsigned char>(kept[i]);
        if (c == 0) {
            plain = false;
            break;
        }
        if (ArcIsLeadByte(c)) {
            if (i + 1 >= kept.size() || !ArcIsTrailByte(static_cast<unsigned char>(kept[i + 1]))) {
                plain = false;
                break;
            }
            i += 2;
            continue;
        }
        i += 1;
    }
    // Bytes of unassigned code points do not come back from the round trip;
    // the archive's own bytes are the better listing then, and they still name
    // the member in a member list.
    if (plain) {
        name->listing = kept;
        name->listingLossy = false;
    }
}

std::string ArcReportedMemberName(const std::string& stored, bool isFolder, std::wstring* wide) {
    ArcMemberName decoded;
    ArcDecodeMemberName(stored, ArcNameMark::None, &decoded);
    std::string name;
    const std::string& text = decoded.listing;
    for (size_t i = 0; i < text.size();) {
        size_t step = text[i] == '\0' ? 1 : ArcCharLength(text.c_str() + i);
        if (step == 2) name.append(text, i, 2);
        else name += text[i] == '\\' ? '/' : text[i];
        i += step;
    }
    if (isFolder && !name.empty() && name.back() != '/') name += '/';
    *wide = decoded.wide;
    return name;
}
