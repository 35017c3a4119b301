#pragma once

// Presence and version of every outside archiver component, filled once by the
// driver constructors at start-up.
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
    char version[32];  // "----" style texts are made where they are shown.
};

struct ComponentStatusRecord {
    ComponentEntry entries[ComponentCount];
};

extern ComponentStatusRecord ComponentStatus;

// The component's file name as the user sees it ("unlha32.dll", "Rar.exe" ...).
const char* ComponentFileName(ComponentId id);
inline bool ComponentPresent(ComponentId id) { return ComponentStatus.entries[id].present; }
