#pragma once
#include <cstdint>

#include "setup/associations.h"
#include "setup/shortcuts.h"

// What the installer dialog's boxes ask for.
const int MenuItemCount = 6;
// The "ShelltyMode" bit of each menu item box, in the boxes' order: extract,
// extract here (right-drag), test, re-compress, compress, compress here.
extern const uint32_t MenuItemBits[MenuItemCount];

struct InstallChoices {
    bool formats[FormatCount];        // FormatId order.
    bool entries[EntryFileCount];     // EntryFiles order.
    bool useMenu;                     // "利用する": without it no menu item counts.
    bool menuItems[MenuItemCount];    // MenuItemBits order.
};

// Everything earlier installed is removed, then the choices are written: the
// associations (TAR as ".tar", ".tgz", ".gz", ".taz") with FormatIcons, the
// shortcuts and drop entries, and the shell extension's registration.
void InstallChosen(const InstallChoices& choices);
// The "ShelltyMode" word the choices give.
uint32_t ChosenShelltyMode(const InstallChoices& choices);

// The complete removal: Pakelo's classes, the extensions given back, the six
// entry files and the shell extension's keys. Missing pieces are skipped.
void UninstallAll();

// The extensions of TAR, in the order they are associated.
const int TarExtensionCount = 4;
extern const char* const TarExtensions[TarExtensionCount];
