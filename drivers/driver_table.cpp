#include <new>

#include "drivers/archive_driver.h"
#include "drivers/driver_classes.h"

ArchiveDriver* DriverTable[DriverCount];

void BuildDriverTable(HWND owner) {
    DestroyDriverTable();
    // FormatId order: each constructor probes its components as it is made.
    DriverTable[FormatLzh] = new (std::nothrow) LzhDriver(owner);
    DriverTable[FormatZip] = new (std::nothrow) ZipDriver(owner);
    DriverTable[FormatCab] = new (std::nothrow) CabDriver(owner);
    DriverTable[FormatRar] = new (std::nothrow) RarDriver(owner);
    DriverTable[FormatTar] = new (std::nothrow) TarDriver(owner);
    DriverTable[FormatArj] = new (std::nothrow) ArjDriver(owner);
    DriverTable[FormatIsh] = new (std::nothrow) IshDriver(owner);
    DriverTable[FormatYz1] = new (std::nothrow) Yz1Driver(owner);
    DriverTable[FormatAce] = new (std::nothrow) AceDriver(owner);
    DriverTable[FormatGca] = new (std::nothrow) GcaDriver(owner);
    DriverTable[FormatNoa] = new (std::nothrow) NoaDriver(owner);
    DriverTable[Format777] = new (std::nothrow) Driver777(owner);
}

void DestroyDriverTable() {
    for (ArchiveDriver*& driver : DriverTable) {
        delete driver;
        driver = nullptr;
    }
}
