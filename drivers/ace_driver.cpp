// ACE archives through unace.dll's open / read-header / process-file interface.
#include <cstring>
#include <new>

#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/ace_records.h"
#include "drivers/driver_classes.h"
#include "drivers/driver_files.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "drivers/member_lists.h"

typedef HANDLE(WINAPI* AceOpenArchiveFunction)(AceOpenRecord* record);
typedef int(WINAPI* AceReadHeaderFunction)(HANDLE archive, AceHeaderRecord* header);
typedef int(WINAPI* AceProcessFileFunction)(HANDLE archive, int operation, LPCSTR destination);
typedef int(WINAPI* AceCloseArchiveFunction)(HANDLE archive);

uint16_t AceRatio(uint32_t packedSize, uint32_t unpackedSize) {
    if (unpackedSize == 0) return 0;
    uint64_t ratio = (uint64_t)packedSize * 1000u / unpackedSize;
    return ratio > 0xFFFFu ? (uint16_t)0xFFFFu : (uint16_t)ratio;
}

// unace.dll loaded for one operation, with its four functions.
struct AceLibrary {
    HMODULE module;
    AceOpenArchiveFunction open;
    AceReadHeaderFunction readHeader;
    AceProcessFileFunction processFile;
    AceCloseArchiveFunction close;
};

template <typename Function>
static Function AceExport(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// false when the library or one of its functions is missing.
static bool LoadAce(const char* fileName, AceLibrary* ace) {
    ace->module = LoadLibraryA(fileName);
    if (!ace->module) return false;
    ace->open = AceExport<AceOpenArchiveFunction>(ace->module, "ACEOpenArchive");
    ace->readHeader = AceExport<AceReadHeaderFunction>(ace->module, "ACEReadHeader");
    ace->processFile = AceExport<AceProcessFileFunction>(ace->module, "ACEProcessFile");
    ace->close = AceExport<AceCloseArchiveFunction>(ace->module, "ACECloseArchive");
    if (ace->open && ace->readHeader && ace->processFile && ace->close) return true;
    FreeLibrary(ace->module);
    ace->module = nullptr;
    return false;
}

// ACEOpenArchive with a fresh record; *openResult gets the library's answer
// (nonzero also when the path could not be handed over).
static HANDLE OpenAce(const AceLibrary& ace, const char* archivePath, uint32_t mode, uint32_t* openResult) {
    AceOpenRecord record;
    memset(&record, 0, sizeof record);
    size_t length = strlen(archivePath);
    char* path = new (std::nothrow) char[length + 1];
    *openResult = 1;
    if (!path) return nullptr;
    memcpy(path, archivePath, length + 1);
    record.archivePath = path;
    record.openMode = mode;
    HANDLE archive = ace.open(&record);
    delete[] path;
    *openResult = record.openResult;
    return archive;
}

AceDriver::AceDriver(HWND owner) {
    this->owner = owner;
    CopyText(libraryName, "unace.dll");
    ProbeLibraryLoads(ComponentUnace, libraryName);
}

int32_t AceDriver::Check(const char* archivePath, int32_t checkMode) {
    AceLibrary ace;
    if (!LoadAce(libraryName, &ace)) {
        if (ComponentPresent(ComponentUnace)) ReportMissingComponent(owner, libraryName);
        return 0;
    }
    uint32_t openResult;
    HANDLE archive = OpenAce(ace, archivePath, AceOpenForList, &openResult);
    if (archive) ace.close(archive);
    FreeLibrary(ace.module);
    return archive && openResult == 0 ? 1 : 0;
}

void AceDriver::Test(const char* archivePath) { ShowAceTestNotSupported(owner); }

int32_t AceDriver::List(const char* archivePath, ArchiveEntry* firstEntry) {
    AceLibrary ace;
    if (!LoadAce(libraryName, &ace)) {
        ReportMissingComponent(owner, libraryName);
        return -1;
    }
    uint32_t openResult;
    HANDLE archive = OpenAce(ace, archivePath, AceOpenForList, &openResult);
    if (!archive || openResult != 0) {
        if (archive) ace.close(archive);
        FreeLibrary(ace.module);
        return -1;
    }
    AceHeaderRecord header;
    memset(&header, 0, sizeof header);
    int32_t count = 0;
    while (count < EntryTableCapacity && ace.readHeader(archive, &header) == 0) {
        ArchiveEntry* entry = &firstEntry[count++];
        memset(entry, 0, sizeof *entry);
        header.fileName[sizeof header.fileName - 1] = '\0';  // The library's text, ended here whatever it wrote.
        CopyText(entry->fileName, header.fileName);
        entry->compressedSize = header.packedSize;
        entry->uncompressedSize = header.unpackedSize;
        entry->ratio = AceRatio(header.packedSize, header.unpackedSize);
        ace.processFile(archive, AceSkipMember, nullptr);
    }
    ace.close(archive);
    FreeLibrary(ace.module);
    return count;
}

int32_t AceDriver::Extract(const char* archivePath, const char* destination, const char* memberList) {
    AceLibrary ace;
    if (!LoadAce(libraryName, &ace)) {
        ReportMissingComponent(owner, libraryName);
        return 1;
    }
    uint32_t openResult;
    HANDLE archive = OpenAce(ace, archivePath, AceOpenForExtract, &openResult);
    if (!archive) {
        FreeLibrary(ace.module);
        return 1;
    }
    {
        // The library extracts into the current folder: the destination for
        // the length of the loop, the caller's folder again afterwards. A
        // destination that cannot be entered extracts nothing.
        CurrentFolderKeeper keeper;
        bool entered = SetCurrentDirectoryA(destination) != 0;
        AceHeaderRecord header;
        memset(&header, 0, sizeof header);
        while (ace.readHeader(archive, &header) == 0) {
            header.fileName[sizeof header.fileName - 1] = '\0';
            bool wanted = entered && AceListSelects(memberList, header.fileName);
            ace.processFile(archive, wanted ? AceExtractMember : AceSkipMember, nullptr);
        }
        if (!entered) {
            ace.close(archive);
            FreeLibrary(ace.module);
            ReportMissingComponent(owner, destination);
            return 1;
        }
    }
    ace.close(archive);
    FreeLibrary(ace.module);
    return 0;
}

int32_t AceDriver::Compress(const char* archivePath, const char* memberList) { return 1; }

int32_t AceDriver::MakeSfx(const char* archivePath, const char* destinationFolder) { return 1; }

void AceDriver::DeleteMembers(const char* archivePath, const char* memberList) {}
