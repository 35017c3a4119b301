#include <cstring>

#include "archive/current_archive.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/archive_driver.h"
#include "drivers/formats.h"
#include "drivers/library_call.h"
#include "drivers/whole_sizes.h"
#include "plugins/plugin_manager.h"

ArchiveEntry EntryTable[EntryTableCapacity + 1];
uint64_t EntrySizes[EntryTableCapacity + 1];
CurrentArchiveRecord CurrentArchive;

uint64_t EntryUncompressedSize(int index) {
    uint32_t recorded = EntryTable[index].uncompressedSize;
    return recorded == 0xFFFFFFFFu && EntrySizes[index] > recorded ? EntrySizes[index] : recorded;
}

void ComputeNameFlags(const ArchiveEntry* entries, int count, uint8_t* allInFolders, uint8_t* hasRootedNames) {
    *allInFolders = 1;
    *hasRootedNames = 0;
    for (int i = 0; i < count && (*allInFolders || !*hasRootedNames); ++i) {
        const char* name = entries[i].fileName;
        const char* separator = FindSeparator(name, 1);
        if (!separator || separator == name) *allInFolders = 0;
        if (name[0] == '\\' || name[0] == '/') *hasRootedNames = 1;
    }
}

// A driver's answer as an entry count: -1 for a failure, and never more than
// the table holds.
static int32_t ListedCount(int32_t answer) {
    if (answer < 0) return -1;
    return answer > EntryTableCapacity ? EntryTableCapacity : answer;
}

static int32_t ListWithDriver(int formatId, const char* path, ArchiveEntry* entries) {
    ArchiveDriver* driver = (formatId >= 0 && formatId < DriverCount) ? DriverTable[formatId] : nullptr;
    return driver ? ListedCount(driver->List(path, entries)) : -1;
}

// Tries extension, content and plug-ins in that order; the format found, or -1.
static int FindReader(HWND window, const char* path, ArchiveEntry* entries, int32_t* count) {
    int format = DetectFormatByExtension(path);
    if (format >= 0 && format < DriverCount && DriverTable[format] && DriverTable[format]->Check(path, 1)) {
        *count = ListWithDriver(format, path, entries);
        if (*count >= 0) return format;
    }
    format = DetectFormatByContent(path, 1);
    if (format >= 0) {
        *count = ListWithDriver(format, path, entries);
        if (*count >= 0) return format;
    }
    *count = ListWithPlugins(window, path, entries);
    if (*count < 0) return -1;
    if (*count > EntryTableCapacity) *count = EntryTableCapacity;
    ArchiveEntry& nameRecord = entries[*count];
    nameRecord.fileName[sizeof nameRecord.fileName - 1] = '\0';
    int answer = MessageBoxA(window, "このファイルに対応しているプラグインがあります\n開きますか？",
                             nameRecord.fileName, MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES ? FormatPlugin : -1;
}

int LoadArchive(HWND window, const char* path) {
    if (strlen(path) >= sizeof CurrentArchive.ArchivePath) return 0;
    // A library answers the listing that follows its check from what the check read.
    LibraryHoldScope hold;
    // The drivers list into a table of their own first: a file that turns out
    // not to be readable must not overwrite the members of the archive on show.
    const size_t tableBytes = sizeof(ArchiveEntry) * (EntryTableCapacity + 1);
    ArchiveEntry* listed = (ArchiveEntry*)VirtualAlloc(nullptr, tableBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!listed) return 0;
    int32_t count = -1;
    int format = FindReader(window, path, listed, &count);
    if (format < 0) {
        VirtualFree(listed, 0, MEM_RELEASE);
        return 0;
    }
    // A library's record is not trusted to end its name (the views copy the
    // eight-byte method text by its length).
    for (int32_t i = 0; i < count; ++i) listed[i].fileName[sizeof listed[i].fileName - 1] = '\0';
    // A plug-in's name stays in the record after the last member.
    size_t records = (size_t)count + (format == FormatPlugin ? 1 : 0);
    memcpy(EntryTable, listed, sizeof(ArchiveEntry) * records);
    for (int32_t i = 0; i < count; ++i) EntrySizes[i] = WholeSizeOf(listed, i);
    VirtualFree(listed, 0, MEM_RELEASE);

    CopyText(CurrentArchive.ArchivePath, path);
    CopyText(CurrentArchive.ArchiveFolder, path);
    char* separator = FindSeparator(CurrentArchive.ArchiveFolder, 1);
    if (separator) separator[1] = '\0';
    else CurrentArchive.ArchiveFolder[0] = '\0';
    CurrentArchive.FormatId = (int8_t)format;
    CurrentArchive.EntryCount = (int16_t)count;
    ComputeNameFlags(EntryTable, count, &CurrentArchive.AllInFolders, &CurrentArchive.HasRootedNames);
    return 1;
}
