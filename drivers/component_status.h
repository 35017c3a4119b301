#pragma once
#include <cstddef>

// Presence and version of every outside archiver component, filled once by the
// driver constructors at start-up and never refreshed during the run.
enum ComponentId : int {
    ComponentUnlha32,
    ComponentUnzip32,
    ComponentZip32j,
    ComponentSfx32gui,
    ComponentZip32,
    ComponentIzip32j,
    ComponentZcrypt32,
    ComponentCab32,
    ComponentUnrar32,
    ComponentUnrarDll,
    ComponentRarExe,
    ComponentDefaultSfx,
    ComponentTar32,
    ComponentUnarj32j,
    ComponentIsh32,
    ComponentYz1,
    ComponentYzdec,
    ComponentUnace,
    ComponentUngca32,
    ComponentGcac,
    ComponentNoa,
    Component777,
    ComponentCount
};

struct ComponentEntry {
    bool present;
    char version[32];  // Only meaningful when present; see ComponentVersionText.
};

struct ComponentStatusRecord {
    ComponentEntry entries[ComponentCount];
};

extern ComponentStatusRecord ComponentStatus;

// The text shown for a component that is present but reports no version.
extern const char ComponentFoundText[];   // "OK!!"
// The text shown for an absent component.
extern const char ComponentAbsentText[];  // "----"

// The component's file name as the user sees it ("unlha32.dll", "Rar.exe" ...).
const char* ComponentFileName(ComponentId id);
inline bool ComponentPresent(ComponentId id) { return ComponentStatus.entries[id].present; }
// The stored version text when present, else "----".
const char* ComponentVersionText(ComponentId id);

void MarkComponentPresent(ComponentId id, const char* versionText);
void MarkComponentAbsent(ComponentId id);

// Version texts. A Common Archiver API library reports a 16-bit number that is
// printed with at least three digits and a point after the first digit: 58 gives
// "0.58", 123 "1.23", 1234 "1.234".
void FormatArchiverVersion(unsigned version, char* destination, size_t capacity);
// Zip32j.dll: hundreds, a point, tens and units (231 gives "2.31"; 1234 "12.34").
void FormatZipjVersion(unsigned version, char* destination, size_t capacity);
// zip32.dll: major, a point, minor and patch level (2, 3, 0 gives "2.30").
void FormatZpVersion(unsigned major, unsigned minor, unsigned patch, char* destination,
                     size_t capacity);
