#include "archivers/rar/rar_listing.h"

#include <cstring>

#include "archivers/common/dos_time.h"

namespace {

std::string WideToAnsi(const std::wstring& wide, bool* lossy) {
    if (wide.empty()) return std::string();
    BOOL usedDefault = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, "_", &usedDefault);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &out[0], size,
                            "_", &usedDefault);
    if (usedDefault) *lossy = true;
    return out;
}

// Invalid UTF-8 sequences become U+FFFD, which no code page spells.
std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], size);
    return out;
}

bool WindowsAttributes(const rar::RarMember& member) { return !member.unixAttributes; }

// Archives made on Unix store UTF-8 names without saying so. Shift-JIS text
// with kana or kanji is almost never valid UTF-8 (its lead bytes 0x81-0x9F are
// UTF-8 continuation bytes), so valid UTF-8 with a multi-byte sequence is
// taken as UTF-8.
bool LooksLikeUtf8(const std::string& bytes) {
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        multiByte = true;
        i += length;
    }
    return multiByte && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace

RarShownName RarMemberName(const rar::RarMember& member) {
    RarShownName shown;
    if (member.nameIsUtf8 || (!member.hasUnicodeName && LooksLikeUtf8(member.storedName))) {
        shown.text = WideToAnsi(Utf8ToWide(member.storedName), &shown.lossy);
    } else if (member.hasUnicodeName) {
        std::wstring wide(member.unicodeName.begin(), member.unicodeName.end());
        shown.text = WideToAnsi(wide, &shown.lossy);
    } else {
        shown.text = member.storedName;
    }
    // Unix and RAR 5 names use "/"; no second byte of a double-byte character
    // is ever "/", so the replacement cannot split one.
    for (char& c : shown.text)
        if (c == '/') c = '\\';
    if (member.folder && !shown.text.empty() && shown.text.back() != '\\') shown.text += '\\';
    return shown;
}

uint32_t RarMemberAttributes(const rar::RarMember& member) {
    uint32_t attributes = 0;
    if (WindowsAttributes(member)) {
        attributes = member.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                          FILE_ATTRIBUTE_ARCHIVE);
    } else if (member.attributes != 0 && !(member.attributes & 0200)) {
        attributes = FILE_ATTRIBUTE_READONLY;
    }
    if (member.folder) attributes = (attributes & ~FILE_ATTRIBUTE_ARCHIVE) | FILE_ATTRIBUTE_DIRECTORY;
    else attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

bool RarMemberFileTime(const rar::RarMember& member, FILETIME* time) {
    if (!member.hasTime) return false;
    uint64_t value;
    if (member.timeIsUtc) {
        value = member.fileTimeUtc;
    } else {
        FILETIME dos;
        if (!ArcDosToFileTime(static_cast<uint16_t>(member.dosTime >> 16), static_cast<uint16_t>(member.dosTime), &dos))
            return false;
        value = (static_cast<uint64_t>(dos.dwHighDateTime) << 32 | dos.dwLowDateTime) + member.extraTime100ns;
    }
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
    return true;
}

bool RarIsLink(const rar::RarMember& member) { return member.redirect != rar::RarRedirect::none; }

ArcListedMember RarListedMember(const rar::RarMember& member) {
    ArcListedMember listed;
    listed.name = RarMemberName(member).text;
    listed.uncompressedSize = member.unpackedSize >= 0xFFFFFFFFu ? 0xFFFFFFFFu : member.unpackedSize;
    listed.compressedSize = member.packedSize >= 0xFFFFFFFFu ? 0xFFFFFFFFu : member.packedSize;
    if (member.unpackedSize >= 0xFFFFFFFFu || member.packedSize >= 0xFFFFFFFFu)
        listed.flag |= RarEntryFlagSizeExceeds32;
    if (member.encryption.encrypted) listed.flag |= RarEntryFlagEncrypted;
    listed.crc = member.hasCrc ? member.crc : 0;
    if (member.unpackVersion >= 50) {
        listed.osType = member.hostOs == 1 ? ArcOsUnix : ArcOsWindows;
    } else {
        switch (member.hostOs) {
        case 0: listed.osType = ArcOsMsDos; break;
        case 2: listed.osType = ArcOsWindows; break;
        case 3: listed.osType = ArcOsUnix; break;
        default: listed.osType = ArcOsOther; break;
        }
    }
    if (member.hasTime && !member.timeIsUtc) {
        listed.date = static_cast<uint16_t>(member.dosTime >> 16);
        listed.time = static_cast<uint16_t>(member.dosTime);
    } else {
        FILETIME time;
        if (RarMemberFileTime(member, &time)) ArcFileTimeToDos(time, &listed.date, &listed.time);
    }
    listed.attributes = RarMemberAttributes(member);
    char method[8] = "-m0-";
    method[2] = static_cast<char>('0' + (member.method <= 5 ? member.method : 9));
    if (RarIsLink(member)) memcpy(method, "link", 5);
    memcpy(listed.method, method, sizeof method);
    return listed;
}
