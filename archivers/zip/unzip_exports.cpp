// The exports of unzip32.dll (prefix UnZip), each traced when ARCHIVER_TRACE
// names a file.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "archivers/common/archiver_api.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/trace.h"
#include "archivers/zip/unzip_command.h"
#include "archivers/zip/zip_listing.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD UnZipVersion = 100;

const char* Text(const char* text) { return text ? text : "(null)"; }

// Handles are small numbers (see find_handles.h); traced as such.
unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

}  // namespace

extern "C" {

WORD WINAPI UnZipGetVersion() {
    ArcTrace("UnZipGetVersion", "%s", "");
    return UnZipVersion;
}

BOOL WINAPI UnZipCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("UnZipCheckArchive", "%s\t%d", Text(archivePath), mode);
    return CheckZipArchive(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI UnZip(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("UnZip", owner, commandLine, outputSize, nullptr);
    ArcBeginProgress(owner, "解凍しています");
    return ArcEndProgress(RunUnZipCommand(owner, commandLine, output, outputSize), nullptr);
}

HARC WINAPI UnZipOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("UnZipOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ZipDirectory directory;
    std::string detail;
    if (ReadZipDirectory(archivePath, &directory, &detail) != ZipStatus::Ok) return nullptr;
    ArcListing* listing = new ArcListing;
    listing->members.reserve(directory.members.size());
    for (const ZipMember& member : directory.members) listing->members.push_back(ListedMember(member));
    return ArcOpenHandle(listing);
}

int WINAPI UnZipFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("UnZipFindFirst", "%llu\t%s", HandleNumber(archive), Text(wildcard));
    // "*.*" is the caller's way of asking for every member.
    const char* pattern = wildcard && strcmp(wildcard, "*.*") != 0 ? wildcard : nullptr;
    return ArcFindFirstMember(archive, pattern, member);
}

int WINAPI UnZipFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("UnZipFindNext", "%llu", HandleNumber(archive));
    return ArcFindNextMember(archive, member);
}

int WINAPI UnZipCloseArchive(HARC archive) {
    ArcTrace("UnZipCloseArchive", "%llu", HandleNumber(archive));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(UnZip)
