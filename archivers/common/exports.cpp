#include "archivers/common/exports.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "archivers/common/kit_text.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/trace.h"

const char ArcOutOfMemoryLine[] = "not enough memory: the command was stopped\r\n";

namespace {

const char* Text(const char* text) { return text ? text : "(null)"; }

// Handles are small numbers (see find_handles.h); traced as such.
unsigned long long HandleNumber(HARC archive) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive));
}

// Runs one export's work with every exception stopped: `failure` is the answer
// when one was thrown (in practice std::bad_alloc), after `onFailure` ran.
template <typename Result, typename Work, typename OnFailure>
Result Guarded(Result failure, Work work, OnFailure onFailure) {
    ArcArmAllocationFailure();
    Result result = failure;
    try {
        result = work();
    } catch (...) {
        result = failure;
        ArcDisarmAllocationFailure();
        onFailure();
    }
    ArcDisarmAllocationFailure();
    return result;
}

template <typename Result, typename Work>
Result Guarded(Result failure, Work work) {
    return Guarded(failure, work, [] {});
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

WORD ArcExportGetVersion(const char* function, WORD version) {
    return Guarded(version, [&] {
        ArcTrace(function, "%s", "");
        return version;
    });
}

BOOL ArcExportCheckArchive(const char* function, const char* archivePath, int mode, ArcCheckFunction check) {
    return Guarded<BOOL>(FALSE, [&] {
        ArcTrace(function, "%s\t%d", Text(archivePath), mode);
        if (!archivePath) return FALSE;
        return check(archivePath, mode) ? TRUE : FALSE;
    });
}

HARC ArcExportOpenArchive(const char* function, HWND owner, const char* archivePath, DWORD mode,
                          ArcListingFunction list) {
    return Guarded<HARC>(nullptr, [&]() -> HARC {
        ArcTrace(function, "%p\t%s\t%lu", static_cast<void*>(owner), Text(archivePath),
                 static_cast<unsigned long>(mode));
        if (!archivePath) return nullptr;
        ArcListing* listing = list(owner, archivePath);
        return listing ? ArcOpenHandle(listing) : nullptr;
    });
}

int ArcExportFindFirst(const char* function, HARC archive, const char* wildcard, ArcMemberInfo* member) {
    return Guarded<int>(ArcErrorOutOfMemory, [&] {
        ArcTrace(function, "%llu\t%s", HandleNumber(archive), Text(wildcard));
        return ArcFindFirstMember(archive, wildcard, member);
    });
}

int ArcExportFindNext(const char* function, HARC archive, ArcMemberInfo* member) {
    return Guarded<int>(ArcErrorOutOfMemory, [&] {
        ArcTrace(function, "%llu", HandleNumber(archive));
        return ArcFindNextMember(archive, member);
    });
}

int ArcExportCloseArchive(const char* function, HARC archive) {
    return Guarded<int>(ArcErrorOutOfMemory, [&] {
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
            ArcReport report;
            ArcBeginReport(&report, output, outputSize);
            ArcCommand command;
            std::string error;
            if (!commandLine && noLineMessage) {
                ArcReportLine(&report, "%s", noLineMessage);
                return static_cast<int>(ArcErrorCommand);
            }
            if (!ArcParseCommand(commandLine, syntax, &command, &error)) {
                ArcReportLine(&report, "%s", error.c_str());
                return static_cast<int>(ArcErrorCommand);
            }
            return run(owner, command, &report);
        },
        [&] { EndCommandOutOfMemory(output, outputSize); });
}
