// The exports of unrar32.dll (prefix Unrar), each traced when ARCHIVER_TRACE
// names a file.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "archivers/common/archiver_api.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/trace.h"
#include "archivers/rar/unrar_command.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD UnrarVersion = 100;

// A password switch never reaches the trace with its value.
const char* const SecretSwitches[] = {"-p", nullptr};

const char* Text(const char* text) { return text ? text : "(null)"; }

unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

}  // namespace

extern "C" {

WORD WINAPI UnrarGetVersion() {
    ArcTrace("UnrarGetVersion", "%s", "");
    return UnrarVersion;
}

BOOL WINAPI UnrarCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("UnrarCheckArchive", "%s\t%d", Text(archivePath), mode);
    return CheckRarArchive(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI Unrar(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Unrar", owner, commandLine, outputSize, SecretSwitches);
    return RunUnrarCommand(owner, commandLine, output, outputSize);
}

HARC WINAPI UnrarOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("UnrarOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ArcListing* listing = ListRarArchive(owner, archivePath);
    return listing ? ArcOpenHandle(listing) : nullptr;
}

int WINAPI UnrarFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("UnrarFindFirst", "%llu\t%s", HandleNumber(archive), Text(wildcard));
    // "*.*" is the caller's way of asking for every member.
    const char* pattern = wildcard && strcmp(wildcard, "*.*") != 0 ? wildcard : nullptr;
    return ArcFindFirstMember(archive, pattern, member);
}

int WINAPI UnrarFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("UnrarFindNext", "%llu", HandleNumber(archive));
    return ArcFindNextMember(archive, member);
}

int WINAPI UnrarCloseArchive(HARC archive) {
    ArcTrace("UnrarCloseArchive", "%llu", HandleNumber(archive));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(Unrar)
