#include "setup/install.h"

#include <windows.h>

#include "common/text.h"
#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/registry_tools.h"

const uint32_t MenuItemBits[MenuItemCount] = {0x1, 0x2, 0x4, 0x8, 0x10000, 0x20000};
const char* const TarExtensions[TarExtensionCount] = {".tar", ".tgz", ".gz", ".taz"};

static const int TarFormat = 4;

uint32_t ChosenShelltyMode(const InstallChoices& choices) {
    uint32_t mode = 0;
    if (!choices.useMenu) return mode;
    for (int i = 0; i < MenuItemCount; i++)
        if (choices.menuItems[i]) mode |= MenuItemBits[i];
    return mode;
}

void InstallChosen(const InstallChoices& choices) {
    UninstallAll();
    for (int formatId = 0; formatId < FormatCount; formatId++) {
        if (!choices.formats[formatId]) continue;
        if (formatId == TarFormat) {
            for (const char* extension : TarExtensions) AssociateExtension(extension, TarFormat);
        } else {
            AssociateExtension(FormatExtensions[formatId], formatId);
        }
    }

    char target[MAX_PATH];
    if (!CopyText(target, HostFolder) || !AppendText(target, "Pakelo.exe")) target[0] = '\0';
    uint8_t entries = 0;
    for (int i = 0; i < EntryFileCount; i++) {
        if (!choices.entries[i]) continue;
        const EntryFile& entry = EntryFiles[i];
        char folder[MAX_PATH];
        if (!SpecialFolderPath(entry.specialFolder, folder, sizeof folder)) continue;
        if (entry.isShortcut) {
            // The link's name is the file name without its ".lnk".
            char name[MAX_PATH];
            CopyText(name, entry.name);
            name[lstrlenA(name) - 4] = '\0';
            if (target[0]) CreateShortcut(target, folder, name);
            continue;
        }
        CreateDropEntry(folder, entry.name);
        entries |= entry.isExtract ? ExtractEntryBits : CompressEntryBits;
    }
    RegisterShellExtension(ChosenShelltyMode(choices), entries);
}

void UninstallAll() {
    for (int formatId = 0; formatId < FormatCount; formatId++) {
        char progId[32];
        FormatText(progId, sizeof progId, "Pakelo(%s)", FormatExtensions[formatId] + 1);
        DeleteKeyTree(HKEY_CLASSES_ROOT, progId);
    }
    for (int formatId = 0; formatId < FormatCount; formatId++) {
        if (formatId == TarFormat) {
            for (const char* extension : TarExtensions) RestoreExtension(extension, TarFormat);
        } else {
            RestoreExtension(FormatExtensions[formatId], formatId);
        }
    }
    for (const EntryFile& entry : EntryFiles) DeleteEntryFile(entry);
    UnregisterShellExtension();
}
