// The exports of cab32.dll (prefix Cab), each traced when ARCHIVER_TRACE names
// a file. The command line carries no command word: the first of the switches
// -t, -x, -l, -a and -f names the command.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "archivers/cab/cab_commands.h"
#include "archivers/common/archiver_api.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/trace.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD CabVersion = 100;

const char* Text(const char* text) { return text ? text : "(null)"; }

unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

char CommandOf(const ArcCommand& command) {
    for (const std::string& word : command.switches) {
        if (word.size() < 2) continue;
        char letter = static_cast<char>(word[1] | 0x20);
        bool bare = word.size() == 2;
        if (bare && (letter == 't' || letter == 'x' || letter == 'l' || letter == 'f')) return letter;
        if (letter == 'a' && bare) return 'a';
    }
    return 0;
}

}  // namespace

extern "C" {

WORD WINAPI CabGetVersion() {
    ArcTrace("CabGetVersion", "%s", "");
    return CabVersion;
}

BOOL WINAPI CabCheckArchive(LPCSTR archivePath, int mode) {
    ArcTrace("CabCheckArchive", "%s\t%d", Text(archivePath), mode);
    if (!archivePath) return FALSE;
    return CabCheck(archivePath, mode) ? TRUE : FALSE;
}

int WINAPI Cab(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
    ArcTraceCommand("Cab", owner, commandLine, outputSize, nullptr);
    ArcReport report;
    ArcBeginReport(&report, output, outputSize);
    ArcCommand command;
    std::string error;
    if (!commandLine || !ArcParseCommand(commandLine, ArcCommandSyntax::SwitchesOnly, &command, &error)) {
        ArcReportLine(&report, "%s", commandLine ? error.c_str() : "No command line.");
        return ArcErrorCommand;
    }
    switch (CommandOf(command)) {
        case 't': return CabTestCommand(command, &report);
        case 'x':
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(CabExtractCommand(command, &report), &report);
        case 'l': return CabListCommand(command, &report);
        case 'a':
            ArcBeginProgress(owner, "圧縮しています");
            return ArcEndProgress(CabAddCommand(command, &report), &report);
        case 'f': return CabMakeSfxCommand(command, &report);
        default:
            ArcReportLine(&report, "No command switch (-t, -x, -l, -a or -f).");
            return ArcErrorCommand;
    }
}

HARC WINAPI CabOpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {
    ArcTrace("CabOpenArchive", "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
             static_cast<unsigned long>(mode));
    if (!archivePath) return nullptr;
    ArcListing* listing = CabMakeListing(archivePath);
    return listing ? ArcOpenHandle(listing) : nullptr;
}

int WINAPI CabFindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) {
    ArcTrace("CabFindFirst", "%llu\t%s", HandleNumber(archive), Text(wildcard));
    // "*.*" is the caller's way of asking for every member.
    const char* pattern = wildcard && strcmp(wildcard, "*.*") != 0 ? wildcard : nullptr;
    return ArcFindFirstMember(archive, pattern, member);
}

int WINAPI CabFindNext(HARC archive, ArcMemberInfo* member) {
    ArcTrace("CabFindNext", "%llu", HandleNumber(archive));
    return ArcFindNextMember(archive, member);
}

int WINAPI CabCloseArchive(HARC archive) {
    ArcTrace("CabCloseArchive", "%llu", HandleNumber(archive));
    return ArcCloseHandle(archive);
}

}  // extern "C"

// The whole sizes of the member found last, for members of 4 GiB or more.
ARC_SIZE_EX_EXPORTS(Cab)
