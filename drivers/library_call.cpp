#include "drivers/library_call.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/text.h"
#include "drivers/driver_messages.h"
#include "drivers/result_text.h"
#include "drivers/whole_sizes.h"
#include "settings/settings.h"

void StartCommand(LibraryCommand* command, const char* text) {
    command->text[0] = '\0';
    command->refused = false;
    command->reason = CommandRefusedTooLong;
    AddToCommand(command, text);
}

void AddToCommand(LibraryCommand* command, const char* text) {
    if (command->refused) return;
    if (!AppendText(command->text, text)) {
        command->refused = true;
        command->reason = CommandRefusedTooLong;
    }
}

void AddQuotedToCommand(LibraryCommand* command, const char* path) {
    if (command->refused) return;
    // A quote inside the path would close the quotes early and let the rest of
    // the path be read as switches.
    if (strchr(path, '"')) {
        command->refused = true;
        command->reason = CommandRefusedQuoteInPath;
        return;
    }
    AddToCommand(command, "\"");
    AddToCommand(command, path);
    AddToCommand(command, "\"");
}

// Libraries that the calls of one command load stay loaded until the command
// ends: each library remembers what it learnt about an archive (its check's
// verdict, its listing) only while it is loaded, and the next call of the
// command about the same archive then need not read it again.
static int HoldDepth = 0;
static std::vector<HMODULE> HeldLibraries;

LibraryHoldScope::LibraryHoldScope() { ++HoldDepth; }

LibraryHoldScope::~LibraryHoldScope() {
    if (--HoldDepth > 0) return;
    std::vector<HMODULE> held;
    held.swap(HeldLibraries);
    for (HMODULE module : held) FreeLibrary(module);
}

// FreeLibrary, or inside a hold the first release of a module keeps it loaded.
static void ReleaseLibrary(HMODULE module) {
    if (!module) return;
    if (HoldDepth > 0 && std::find(HeldLibraries.begin(), HeldLibraries.end(), module) == HeldLibraries.end()) {
        HeldLibraries.push_back(module);
        return;
    }
    FreeLibrary(module);
}

// The export <prefix><function>, or null.
static FARPROC FindExport(HMODULE module, const char* prefix, const char* function) {
    char name[64];
    if (!FormatText(name, sizeof name, "%s%s", prefix, function)) return nullptr;
    return GetProcAddress(module, name);
}

template <typename Function>
static Function Export(HMODULE module, const char* prefix, const char* function) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(FindExport(module, prefix, function)));
}

void ProbeArchiverLibrary(const ArchiverLibrary& library, ArchiverVersionFormatter formatVersion) {
    HMODULE module = LoadLibraryA(library.fileName);
    if (!module) {
        MarkComponentAbsent(library.component);
        return;
    }
    char version[32];
    CopyText(version, ComponentFoundText);
    auto getVersion = Export<ArchiverGetVersionFunction>(module, library.prefix, "GetVersion");
    if (getVersion) formatVersion(getVersion(), version, sizeof version);
    FreeLibrary(module);
    MarkComponentPresent(library.component, version);
}

void ProbeLibraryLoads(ComponentId component, const char* fileName) {
    HMODULE module = LoadLibraryA(fileName);
    if (!module) {
        MarkComponentAbsent(component);
        return;
    }
    FreeLibrary(module);
    MarkComponentPresent(component, ComponentFoundText);
}

bool ProbeFile(ComponentId component, const char* fileName, const char* folder, char* foundPath,
               size_t foundPathCapacity) {
    char path[MAX_PATH];
    char* filePart = nullptr;
    DWORD length = SearchPathA(folder, fileName, nullptr, sizeof path, path, &filePart);
    bool found = length > 0 && length < sizeof path;
    if (found && foundPath && !CopyText(foundPath, foundPathCapacity, path)) found = false;
    if (!found) {
        if (foundPath && foundPathCapacity) foundPath[0] = '\0';
        MarkComponentAbsent(component);
        return false;
    }
    MarkComponentPresent(component, ComponentFoundText);
    return true;
}

int32_t ArchiverCheck(const ArchiveDriver& driver, const ArchiverLibrary& library,
                      const char* archivePath, int32_t checkMode, bool* loaded) {
    if (loaded) *loaded = false;
    HMODULE module = LoadLibraryA(library.fileName);
    auto check = module ? Export<ArchiverCheckArchiveFunction>(module, library.prefix, "CheckArchive")
                        : nullptr;
    if (!check) {
        if (module) ReleaseLibrary(module);
        // Absent since start-up: silently not this format, detection goes on.
        if (ComponentPresent(library.component)) ReportMissingComponent(driver.owner, library.fileName);
        return 0;
    }
    if (loaded) *loaded = true;
    int32_t answer = check(archivePath, checkMode);
    ReleaseLibrary(module);
    return answer;
}

int32_t ArchiverList(const ArchiveDriver& driver, const ArchiverLibrary& library,
                     const char* archivePath, ArchiveEntry* entries, unsigned rules) {
    HMODULE module = LoadLibraryA(library.fileName);
    if (!module) {
        ReportMissingComponent(driver.owner, library.fileName);
        return -1;
    }
    auto open = Export<ArchiverOpenArchiveFunction>(module, library.prefix, "OpenArchive");
    auto findFirst = Export<ArchiverFindFirstFunction>(module, library.prefix, "FindFirst");
    auto findNext = Export<ArchiverFindNextFunction>(module, library.prefix, "FindNext");
    auto close = Export<ArchiverCloseArchiveFunction>(module, library.prefix, "CloseArchive");
    if (!open || !findFirst || !findNext || !close) {
        ReleaseLibrary(module);
        ReportMissingComponent(driver.owner, library.fileName);
        return -1;
    }
    ArchiverHandle archive = open(driver.owner, archivePath, 0);
    if (!archive) {
        ReleaseLibrary(module);
        return -1;
    }
    if (rules & ListSetDefaultPassword) {
        auto setPassword =
            Export<ArchiverSetDefaultPasswordFunction>(module, library.prefix, "SetDefaultPassword");
        if (setPassword) setPassword(archive, nullptr);
    }
    // Libraries that know sizes of 4 GiB and more give them for the member
    // found last; the record itself holds 32 bits.
    auto originalSize = Export<ArchiverGetSizeExFunction>(module, library.prefix, "GetOriginalSizeEx");
    BeginWholeSizes(entries);
    int32_t count = 0;
    bool tableFull = false;
    int answer = findFirst(archive, "*.*", &entries[0]);
    if (answer != 0 && (rules & ListFirstSearchMustFind)) count = -1;
    while (answer == 0) {
        LONGLONG whole = 0;
        if (originalSize && originalSize(archive, &whole) && whole >= 0) NoteWholeSize(entries, count, (uint64_t)whole);
        ++count;
        if (count == EntryTableCapacity) {
            // Ask into a spare record whether anything is left, so that the
            // table is never written past its end.
            ArchiveEntry spare;
            tableFull = findNext(archive, &spare) == 0;
            break;
        }
        answer = findNext(archive, &entries[count]);
    }
    close(archive);
    ReleaseLibrary(module);
    if (tableFull) {
        char text[160];
        FormatText(text, sizeof text, "書庫のファイルが多すぎるため、最初の%d個だけを表示します",
                   EntryTableCapacity);
        MessageBoxA(driver.owner, text, "お知らせ", MB_OK | MB_ICONINFORMATION);
    }
    return count;
}

bool LoadCommandFunction(const ArchiveDriver& driver, const ArchiverLibrary& library,
                         LoadedCommandFunction* loaded) {
    loaded->module = LoadLibraryA(library.fileName);
    loaded->run = loaded->module ? Export<ArchiverCommandFunction>(loaded->module, library.prefix, "") : nullptr;
    if (loaded->run) return true;
    if (loaded->module) ReleaseLibrary(loaded->module);
    loaded->module = nullptr;
    ReportMissingComponent(driver.owner, library.fileName);
    return false;
}

int32_t CallCommandFunction(const ArchiveDriver& driver, const LoadedCommandFunction& loaded,
                            const LibraryCommand& command, char* output) {
    output[0] = '\0';
    if (command.refused) {
        ReleaseLibrary(loaded.module);
        ReportCommandRefused(driver.owner, command.reason);
        return 1;
    }
    int32_t result = loaded.run(driver.owner, command.text, output, OutputBufferSize - 1);
    ReleaseLibrary(loaded.module);
    output[OutputBufferSize - 1] = '\0';
    return result;
}

int32_t ArchiverRunCommand(const ArchiveDriver& driver, const ArchiverLibrary& library,
                           const LibraryCommand& command, bool showOutput) {
    LoadedCommandFunction loaded;
    if (!LoadCommandFunction(driver, library, &loaded)) return 1;
    char output[OutputBufferSize];
    int32_t result = CallCommandFunction(driver, loaded, command, output);
    if (command.refused) return result;
    if (showOutput) {
        ShowResultText(driver.owner, output, OutputBufferSize, nullptr);
    } else if (result != 0 && result != LibraryAnswerCancelled) {
        // The result window is off (a given destination, the shell's
        // commands, drops): a failure still gets its word, with the report.
        ReportLibraryFailure(driver.owner, result, output);
    }
    return result;
}

int32_t ArchiverRunOnArchive(const ArchiveDriver& driver, const ArchiverLibrary& library,
                             const char* switches, const char* archivePath, const char* memberList,
                             bool showOutput) {
    LibraryCommand command;
    StartCommand(&command, switches);
    AddQuotedToCommand(&command, archivePath);
    if (memberList) {
        AddToCommand(&command, " ");
        AddToCommand(&command, memberList);
    }
    return ArchiverRunCommand(driver, library, command, showOutput);
}

bool ShowResultWanted() { return Settings.BehaviourSettings.ShowResult == 1; }

int32_t ArchiverRunWithFolder(const ArchiveDriver& driver, const ArchiverLibrary& library,
                              const char* switches, const char* archivePath, const char* folder,
                              const char* memberList, bool showOutput) {
    LibraryCommand command;
    StartCommand(&command, switches);
    AddQuotedToCommand(&command, archivePath);
    AddToCommand(&command, " ");
    AddQuotedToCommand(&command, folder);
    if (memberList) {
        AddToCommand(&command, " ");
        AddToCommand(&command, memberList);
    }
    return ArchiverRunCommand(driver, library, command, showOutput);
}

int32_t ArchiverExtract(const ArchiveDriver& driver, const ArchiverLibrary& library,
                        const char* switches, const char* archivePath, const char* destination,
                        const char* memberList) {
    return ArchiverRunWithFolder(driver, library, switches, archivePath, destination, memberList,
                                 ShowResultWanted());
}
