// The two start-up steps that follow from the settings: the extra library
// folders on the search path, and a new-archive format that can be made.
#include <windows.h>

#include <cstring>

#include "drivers/component_status.h"
#include "drivers/formats.h"
#include "settings/settings.h"

// The program's limits for the variable "path" and for one expanded folder.
static const DWORD SearchPathCapacity = 2048;
static const DWORD ExpandedFolderCapacity = 256;

void ExtendSearchPath() {
    char path[SearchPathCapacity];
    DWORD length = GetEnvironmentVariableA("path", path, SearchPathCapacity);
    // A path longer than the buffer cannot be read whole; setting a shortened
    // copy would lose entries, so it is left as it is.
    if (length >= SearchPathCapacity) return;
    path[length] = '\0';
    for (const char* folder : Settings.ExtraDllFolders) {
        char expanded[ExpandedFolderCapacity];
        char field[SettingsPathCapacity];
        memcpy(field, folder, sizeof field);
        field[sizeof field - 1] = '\0';
        DWORD size = ExpandEnvironmentStringsA(field, expanded, ExpandedFolderCapacity);
        if (size == 0 || size > ExpandedFolderCapacity) continue;  // A cut folder would be a wrong one.
        size_t expandedLength = strlen(expanded);
        if (length + 1 + expandedLength >= SearchPathCapacity) break;
        path[length++] = ';';
        memcpy(path + length, expanded, expandedLength + 1);
        length += (DWORD)expandedLength;
    }
    SetEnvironmentVariableA("path", path);
}

struct CreatingComponent {
    FormatId format;
    ComponentId component;
};

// The formats that can create archives, in the order of preference for a new
// archive, each with the component that creates it.
static const CreatingComponent CreatingComponents[] = {
    {FormatLzh, ComponentUnlha32}, {FormatZip, ComponentZip32}, {FormatCab, ComponentCab32},
    {FormatRar, ComponentRarExe},  {FormatTar, ComponentTar32}, {FormatYz1, ComponentYz1},
    {FormatGca, ComponentGcac},    {FormatNoa, ComponentNoa},   {Format777, Component777},
};

static bool CanCreate(int format) {
    for (const CreatingComponent& entry : CreatingComponents)
        if (entry.format == format) return ComponentPresent(entry.component);
    return false;  // ARJ, ISH, ACE and anything outside the table.
}

void ValidateCompressFormat() {
    int8_t& format = Settings.BehaviourSettings.CompressFormat;
    if (!CanCreate(format)) format = -1;
    if (format != -1) return;
    for (const CreatingComponent& entry : CreatingComponents) {
        if (ComponentPresent(entry.component)) {
            format = (int8_t)entry.format;
            return;
        }
    }
}
