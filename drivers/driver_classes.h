#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "drivers/archive_driver.h"

// The twelve drivers of the driver table, in FormatId order. Each constructor
// probes its outside components into ComponentStatus.

#define PAKELO_DRIVER_OPERATIONS                                                              \
    int32_t Check(const char* archivePath, int32_t checkMode) override;                       \
    void Test(const char* archivePath) override;                                              \
    int32_t List(const char* archivePath, ArchiveEntry* firstEntry) override;                 \
    int32_t Extract(const char* archivePath, const char* destination, const char* memberList) \
        override;                                                                             \
    int32_t Compress(const char* archivePath, const char* memberList) override;               \
    int32_t MakeSfx(const char* archivePath, const char* destinationFolder) override;         \
    void DeleteMembers(const char* archivePath, const char* memberList) override;

class LzhDriver : public ArchiveDriver {
public:
    explicit LzhDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class ZipDriver : public ArchiveDriver {
public:
    explicit ZipDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class CabDriver : public ArchiveDriver {
public:
    explicit CabDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class RarDriver : public ArchiveDriver {
public:
    explicit RarDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
    char toolPath[260];  // Rar.exe as found at start-up, or "".
};

class TarDriver : public ArchiveDriver {
public:
    explicit TarDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class ArjDriver : public ArchiveDriver {
public:
    explicit ArjDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class IshDriver : public ArchiveDriver {
public:
    explicit IshDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class Yz1Driver : public ArchiveDriver {
public:
    explicit Yz1Driver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
    // The last Check found a password-protected archive: List sets the
    // library's default password before its search.
    int32_t defaultPasswordNeeded;
};

class AceDriver : public ArchiveDriver {
public:
    explicit AceDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

class GcaDriver : public ArchiveDriver {
public:
    explicit GcaDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
    char toolPath[260];  // gcac.exe as found at start-up, or "".
};

class NoaDriver : public ArchiveDriver {
public:
    explicit NoaDriver(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

// libraryName holds the full path of 777.exe found at start-up ("" if none).
class Driver777 : public ArchiveDriver {
public:
    explicit Driver777(HWND owner);
    PAKELO_DRIVER_OPERATIONS
};

#undef PAKELO_DRIVER_OPERATIONS
