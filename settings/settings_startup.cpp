// What follows from the settings at start-up and after: the extra library
// folders on the search path, and the sound of each event.
#include <windows.h>

#include <cstring>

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

const char* EventSoundFile(int event) {
    if (event < 0 || event >= SoundFileCount || !Settings.BehaviourSettings.SoundEnabled) return nullptr;
    return Settings.SoundFiles[event];
}
