// The exports of tar32.dll (prefix Tar), each traced when ARCHIVER_TRACE names
// a file.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "archivers/common/archiver_api.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/trace.h"
#include "archivers/tar/tar_commands.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD TarVersion = 100;

const char* Text(const char* text) { return text ? text : "(null)"; }

unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

}  // namespace

extern "C" {

WORD WINAPI TarGetVersion() {
    ArcTrace("TarGetVersion", "%s", "");
    return TarVersion;
}

BOOL WINAPI TarCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("TarCheckArchive", "%s\t%d", Text(archivePath), mode);
    if (!archivePath) return FALSE;
    return TarCheck(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI Tar(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Tar", owner, commandLine, outputSize, nullptr);
    return TarRunCommand(owner, commandLine, output, outputSize);
}

HARC WINAPI TarOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("TarOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ArcListing* listing = TarMakeListing(archivePath);
    return listing ? ArcOpenHandle(listing) : nullptr;
}

int WINAPI TarFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("TarFindFirst", "%llu\t%s", HandleNumber(archive), Text(wildcard));
    // "*.*" is the caller's way of asking for every member.
    const char* pattern = wildcard && strcmp(wildcard, "*.*") != 0 ? wildcard : nullptr;
    return ArcFindFirstMember(archive, pattern, member);
}

int WINAPI TarFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("TarFindNext", "%llu", HandleNumber(archive));
    return ArcFindNextMember(archive, member);
}

int WINAPI TarCloseArchive(HARC archive) {
    ArcTrace("TarCloseArchive", "%llu", HandleNumber(archive));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(Tar)
