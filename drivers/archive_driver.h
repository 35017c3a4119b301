#pragma once
#include <windows.h>

#include <cstdint>

#include "drivers/archive_entry.h"
#include "drivers/formats.h"

// The interface every format driver implements. Results: 0 success, 1 a
// component is missing or the operation is not offered, otherwise the outside
// library's own code; List gives -1 when the archive cannot be listed.
class ArchiveDriver {
public:
    HWND owner;               // Parent of every library call, owner of every message box.
    char libraryName[260];    // The main library's file name (777: the tool's full path).

    virtual int32_t Check(const char* archivePath, int32_t checkMode) = 0;  // 1 basic, 2 full.
    virtual void Test(const char* archivePath) = 0;
    virtual int32_t List(const char* archivePath, ArchiveEntry* firstEntry) = 0;
    virtual int32_t Extract(const char* archivePath, const char* destination, const char* memberList) = 0;
    virtual int32_t Compress(const char* archivePath, const char* memberList) = 0;
    virtual int32_t MakeSfx(const char* archivePath, const char* destinationFolder) = 0;
    virtual void DeleteMembers(const char* archivePath, const char* memberList) = 0;

    virtual ~ArchiveDriver() = default;  // Drivers own no resources; the table deletes them.
};

extern ArchiveDriver* DriverTable[DriverCount];

void BuildDriverTable(HWND owner);
void DestroyDriverTable();
int DetectFormatByExtension(const char* path);
int DetectFormatByContent(const char* path, int32_t checkMode);
