#pragma once
// The exported functions every bundled library has, written once. A library
// names its prefix and the functions behind the exports; the kit traces each
// call, answers the handle and search calls from its handle table, and stops
// every C++ exception at the export: an allocation that fails deep inside a
// command unwinds to here and the caller gets ArcErrorOutOfMemory (FALSE or a
// null handle where the export has no error code), never an exception that
// would unwind into a program written in another language.
//
//   static int RunUnlha(HWND owner, const ArcCommand& command, ArcReport* report);
//   ARC_PARSED_COMMAND_EXPORT(Unlha, nullptr, ArcCommandSyntax::CommandLetter, nullptr, RunUnlha)
//   ARC_VERSION_EXPORT(Unlha, 100)
//   ARC_ARCHIVE_EXPORTS(Unlha, UnlhaCheck, MakeListing)
#include <windows.h>

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/find_handles.h"
#include "archivers/common/report.h"

// CheckArchive's work: true when the archive is sound in the given mode.
using ArcCheckFunction = bool (*)(const char* archivePath, int mode);
// OpenArchive's work: the archive's listing (allocated with new), or nullptr.
using ArcListingFunction = ArcListing* (*)(HWND owner, const char* archivePath);
// A command that reads its own command line and writes its own report.
using ArcRawCommandFunction = int (*)(HWND owner, const char* commandLine, char* output, DWORD outputSize);
// A command whose line the kit has parsed and whose report it has begun.
using ArcParsedCommandFunction = int (*)(HWND owner, const ArcCommand& command, ArcReport* report);

// The report line of a command stopped by a failed allocation.
extern const char ArcOutOfMemoryLine[];

WORD ArcExportGetVersion(const char* function, WORD version);
// A null path is no archive (FALSE) and never reaches `check`.
BOOL ArcExportCheckArchive(const char* function, const char* archivePath, int mode, ArcCheckFunction check);
// A null path, a failed listing or a full handle table give a null handle.
HARC ArcExportOpenArchive(const char* function, HWND owner, const char* archivePath, DWORD mode,
                          ArcListingFunction list);
// "*.*" and a null wildcard ask for every member.
int ArcExportFindFirst(const char* function, HARC archive, const char* wildcard, ArcMemberInfo* member);
int ArcExportFindNext(const char* function, HARC archive, ArcMemberInfo* member);
int ArcExportCloseArchive(const char* function, HARC archive);

// The command function: traces the line (values of `secretSwitches` masked),
// then runs `run`.
int ArcExportCommand(const char* function, HWND owner, const char* commandLine, char* output, DWORD outputSize,
                     const char* const* secretSwitches, ArcRawCommandFunction run);
// The same for a library whose commands take the parsed line: the report is
// begun in the caller's buffer and a line that cannot be parsed is answered
// with ArcErrorCommand and the parser's message (`noLineMessage` instead for a
// null line, when given).
int ArcExportParsedCommand(const char* function, HWND owner, const char* commandLine, char* output,
                           DWORD outputSize, const char* const* secretSwitches, ArcCommandSyntax syntax,
                           const char* noLineMessage, ArcParsedCommandFunction run);

// One command of a library's command function: its letter, its work, and the
// progress window's caption for a command that extracts or compresses (the
// window then runs around it; nullptr: none).
using ArcReportingCommandFunction = int (*)(const ArcCommand& command, ArcReport* report);
struct ArcCommandRow {
    const char* letters;                 // The command letters that name it ("ex": e and x).
    ArcReportingCommandFunction run;     // A command that needs no window, or
    ArcParsedCommandFunction runOwned;   // one that opens dialogs owned by the caller's window.
    const char* progressCaption;
};
// The row of `letter` (not 0) among `count` rows, or nullptr.
const ArcCommandRow* ArcFindCommandRow(const ArcCommandRow* rows, size_t count, char letter);
// Runs the row's command, inside the progress window when it has a caption.
int ArcRunCommandRow(const ArcCommandRow& row, HWND owner, const ArcCommand& command, ArcReport* report);
// Both: a letter without a row is answered "<letter>: unknown command." (ArcErrorCommand).
int ArcRunCommandTable(const ArcCommandRow* rows, size_t count, HWND owner, const ArcCommand& command,
                       ArcReport* report);

// For tests: with the environment variable ARCHIVER_FAIL_ALLOCATION set to a
// number N, the N-th allocation (from 1) of each exported call fails as if
// memory had run out. Without it every allocation is an ordinary one.
// Arms the hook for the call beginning on this thread; disarms it at its end.
void ArcArmAllocationFailure();
void ArcDisarmAllocationFailure();
// Arms it with the number the last ArcArmAllocationFailure read, without
// asking the environment again: for FindNext, called once per member, where a
// lookup of the variable (a few microseconds under Wine) would cost more than
// the step itself.
void ArcArmAllocationFailureAsBefore();

// The command function of a library whose commands take the parsed line.
#define ARC_PARSED_COMMAND_EXPORT(prefix, secretSwitches, syntax, noLineMessage, run)                             \
    extern "C" int WINAPI prefix(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {               \
        return ArcExportParsedCommand(#prefix, owner, commandLine, output, outputSize, secretSwitches, syntax,  \
                                      noLineMessage, run);                                                        \
    }
// The command function of a library that reads its own command line.
#define ARC_COMMAND_EXPORT(prefix, secretSwitches, run)                                                          \
    extern "C" int WINAPI prefix(HWND owner, LPCSTR commandLine, LPSTR output, DWORD outputSize) {               \
        return ArcExportCommand(#prefix, owner, commandLine, output, outputSize, secretSwitches, run);           \
    }

// Runs the work of an export that has no kit function above with every C++
// exception stopped: `failure` is the answer when one was thrown. A search
// step (`asBefore`) arms the allocation hook as the previous call found it.
template <typename Result, typename Work>
Result ArcGuardExport(Result failure, Work work, bool asBefore = false) {
    if (asBefore) ArcArmAllocationFailureAsBefore();
    else ArcArmAllocationFailure();
    Result result = failure;
    try {
        result = work();
    } catch (...) {
        result = failure;
    }
    ArcDisarmAllocationFailure();
    return result;
}

#define ARC_VERSION_EXPORT(prefix, version) \
    extern "C" WORD WINAPI prefix##GetVersion() { return ArcExportGetVersion(#prefix "GetVersion", version); }

// CheckArchive, OpenArchive, FindFirst, FindNext, CloseArchive and the two
// 64-bit size exports of a library with the given prefix.
#define ARC_ARCHIVE_EXPORTS(prefix, check, list)                                                    \
    extern "C" BOOL WINAPI prefix##CheckArchive(LPCSTR archivePath, int mode) {                     \
        return ArcExportCheckArchive(#prefix "CheckArchive", archivePath, mode, check);             \
    }                                                                                               \
    extern "C" HARC WINAPI prefix##OpenArchive(HWND owner, LPCSTR archivePath, DWORD mode) {        \
        return ArcExportOpenArchive(#prefix "OpenArchive", owner, archivePath, mode, list);         \
    }                                                                                               \
    extern "C" int WINAPI prefix##FindFirst(HARC archive, LPCSTR wildcard, ArcMemberInfo* member) { \
        return ArcExportFindFirst(#prefix "FindFirst", archive, wildcard, member);                  \
    }                                                                                               \
    extern "C" int WINAPI prefix##FindNext(HARC archive, ArcMemberInfo* member) {                   \
        return ArcExportFindNext(#prefix "FindNext", archive, member);                              \
    }                                                                                               \
    extern "C" int WINAPI prefix##CloseArchive(HARC archive) {                                      \
        return ArcExportCloseArchive(#prefix "CloseArchive", archive);                              \
    }                                                                                               \
    ARC_SIZE_EX_EXPORTS(prefix)
