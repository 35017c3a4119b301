#include "archivers/common/exports.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "archivers/common/kit_text.h"
#include "archivers/common/listing_cache.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/trace.h"

const char ArcOutOfMemoryLine[] = "not enough memory: the command was stopped\r\n";

namespace {

const char* Text(const char* text) { return text ? text : "(null)"; }

// Handles are small numbers (see find_handles.h); traced as such.
unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

// ArcGuardExport that also runs `onFailure` when an exception was stopped.
template <typename Result, typename Work, typename OnFailure>
Result Guarded(Result failure, Work work, OnFailure onFailure) {
    bool completed = false;
    Result result = ArcGuardExport(failure, [&] {
        Result answer = work();
        completed = true;
        return answer;
    });
    if (!completed) onFailure();
    return result;
}

// After a failed allocation in a command: the progress window goes (the
// caller's window is enabled again) and the report, as far as it came, ends
// with the line that says why. Allocates nothing.
void EndCommandOutOfMemory(char* output, DWORD outputSize) {
    ArcEndProgress(ArcErrorOutOfMemory, nullptr);
    if (!output || outputSize == 0) return;
    size_t length = strnlen(output, outputSize);
    if (length >= outputSize) length = 0;
    // A line that does not fit is left out rather than cut.
    char* end = output + length;
    if (!ArcAppendText(end, outputSize - length, ArcOutOfMemoryLine)) *end = '\0';
}

}  // namespace

const ArcCommandRow* ArcFindCommandRow(const ArcCommandRow* rows, size_t count, char letter) {
    if (letter == 0) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (strchr(rows[i].letters, letter)) return &rows[i];
    return nullptr;
}

int ArcRunCommandRow(const ArcCommandRow& row, HWND owner, const ArcCommand& command, ArcReport* report) {
    auto run = [&] { return row.runOwned ? row.runOwned(owner, command, report) : row.run(command, report); };
    if (!row.progressCaption) return run();
    ArcBeginProgress(owner, row.progressCaption);
    return ArcEndProgress(run(), report);
}

int ArcRunCommandTable(const ArcCommandRow* rows, size_t count, HWND owner, const ArcCommand& command,
                       ArcReport* report) {
    const ArcCommandRow* row = ArcFindCommandRow(rows, count, command.command);
    if (row) return ArcRunCommandRow(*row, owner, command, report);
    ArcReportLine(report, "%c: unknown command.", command.command);
    return ArcErrorCommand;
}

WORD ArcExportGetVersion(const char* function, WORD version) {
    return ArcGuardExport(version, [&] {
        ArcTrace(function, "%s", "");
        return version;
    });
}

BOOL ArcExportCheckArchive(const char* function, const char* archivePath, int mode, ArcCheckFunction check) {
    return ArcGuardExport<BOOL>(FALSE, [&] {
        ArcTrace(function, "%s\t%d", Text(archivePath), mode);
        if (!archivePath) return FALSE;
        return check(archivePath, mode) ? TRUE : FALSE;
    });
}

HARC ArcExportOpenArchive(const char* function, HWND owner, const char* archivePath, DWORD mode,
                          ArcListingFunction list) {
    return ArcGuardExport<HARC>(nullptr, [&]() -> HARC {
        ArcTrace(function, "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
                 static_cast<unsigned long>(mode));
        if (!archivePath) return nullptr;
        ArcListing* listing = list(owner, archivePath);
        return listing ? ArcOpenHandle(listing) : nullptr;
    });
}

int ArcExportFindFirst(const char* function, HARC archive, const char* wildcard, ArcMemberInfo* member) {
    return ArcGuardExport<int>(ArcErrorOutOfMemory, [&] {
        ArcTrace(function, "%llu\t%s", HandleNumber(archive), Text(wildcard));
        return ArcFindFirstMember(archive, wildcard, member);
    });
}

int ArcExportFindNext(const char* function, HARC archive, ArcMemberInfo* member) {
    return ArcGuardExport<int>(
        ArcErrorOutOfMemory,
        [&] {
            ArcTraceSearchStep(function, "%llu", HandleNumber(archive));
            return ArcFindNextMember(archive, member);
        },
        true);
}

int ArcExportCloseArchive(const char* function, HARC archive) {
    return ArcGuardExport<int>(ArcErrorOutOfMemory, [&] {
        ArcTrace(function, "%llu", HandleNumber(archive));
        return ArcCloseHandle(archive);
    });
}

int ArcExportCommand(const char* function, HWND owner, const char* commandLine, char* output, DWORD outputSize,
                     const char* const* secretSwitches, ArcRawCommandFunction run) {
    return Guarded<int>(
        ArcErrorOutOfMemory,
        [&] {
            ArcTraceCommand(function, owner, commandLine, outputSize, secretSwitches);
            // A command may change archives: what checks and listings learnt
            // about them is read afresh after it.
            ArcForgetFiles();
            // The command begins its report here too; emptying the buffer first
            // lets a failure before that find where the report ends.
            if (output && outputSize > 0) output[0] = '\0';
            return run(owner, commandLine, output, outputSize);
        },
        [&] { EndCommandOutOfMemory(output, outputSize); });
}

int ArcExportParsedCommand(const char* function, HWND owner, const char* commandLine, char* output,
                           DWORD outputSize, const char* const* secretSwitches, ArcCommandSyntax syntax,
                           const char* noLineMessage, ArcParsedCommandFunction run) {
    return Guarded<int>(
        ArcErrorOutOfMemory,
        [&] {
            ArcTraceCommand(function, owner, commandLine, outputSize, secretSwitches);
            ArcForgetFiles();  // As in ArcExportCommand.
            ArcReport report;
            ArcCommand command;
            if (!commandLine && noLineMessage) {
                ArcBeginReport(&report, output, outputSize);
                ArcReportLine(&report, "%s", noLineMessage);
                return static_cast<int>(ArcErrorCommand);
            }
            if (!ArcBeginCommand(commandLine, syntax, "", output, outputSize, &report, &command))
                return static_cast<int>(ArcErrorCommand);
            return run(owner, command, &report);
        },
        [&] { EndCommandOutOfMemory(output, outputSize); });
}
