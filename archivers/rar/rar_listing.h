#pragma once
// How members appear to callers: the name in the ANSI code page with "\"
// separators (folders end in "\"), Windows attributes, local MS-DOS time and
// the member record of the Common Archiver API.
#include <windows.h>

#include <string>

#include "archivers/common/find_handles.h"
#include "archivers/rar/rar_archive.h"

constexpr uint32_t RarEntryFlagEncrypted = 0x0001;        // Needs a password.
constexpr uint32_t RarEntryFlagSizeExceeds32 = 0x40000000;  // A size was capped at 0xFFFFFFFF.

struct RarShownName {
    std::string text;    // As listings show it and member lists name it.
    std::wstring wide;   // The real name, which extraction creates.
    // Some character of the real name has no form in the ANSI code page and
    // is shown as "_".
    bool lossy = false;
};

RarShownName RarMemberName(const rar::RarMember& member);
// FILE_ATTRIBUTE_* bits of the member (read-only, hidden, system, archive, folder).
uint32_t RarMemberAttributes(const rar::RarMember& member);
// The modification time as UTC FILETIME; false when the member has none.
bool RarMemberFileTime(const rar::RarMember& member, FILETIME* time);
ArcListedMember RarListedMember(const rar::RarMember& member);
bool RarIsLink(const rar::RarMember& member);
