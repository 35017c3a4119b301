#include "archivers/rar/rar_listing.h"

#include <cstring>

#include "archivers/common/dos_time.h"
#include "archivers/common/member_name.h"

namespace {

bool WindowsAttributes(const rar::RarMember& member) { return !member.unixAttributes; }

}  // namespace

RarShownName RarMemberName(const rar::RarMember& member) {
    RarShownName shown;
    if (member.hasUnicodeName && !member.nameIsUtf8) {
        shown.wide.assign(member.unicodeName.begin(), member.unicodeName.end());
        shown.text = ArcWideToCodePage(shown.wide, &shown.lossy);
    } else {
        // RAR 5 names are UTF-8; RAR 4 names without a Unicode form are in the
        // creator's code page, or unmarked UTF-8 when made on Unix.
        ArcMemberName name;
        ArcDecodeMemberName(member.storedName, member.nameIsUtf8 ? ArcNameMark::Utf8 : ArcNameMark::None, &name);
        shown.wide = name.wide;
        shown.text = name.listing;
        shown.lossy = name.listingLossy;
    }
    // Unix and RAR 5 names use "/"; no second byte of a double-byte character
    // is ever "/", so the replacement cannot split one.
    for (char& c : shown.text)
        if (c == '/') c = '\\';
    for (wchar_t& c : shown.wide)
        if (c == L'/') c = L'\\';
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
