#pragma once
#include <windows.h>

#include <cstdint>

// Pointing archive extensions at Pakelo below HKEY_CLASSES_ROOT, keeping the
// class an extension named before in its value "Pakelo_Backup", and giving it
// back on uninstall. Each format has one class, its ProgID "Pakelo(lzh)" ...
// "Pakelo(777)"; the four TAR extensions share "Pakelo(tar)".

const int FormatCount = 12;
// The main extensions in FormatId order: ".lzh", ".zip" ... ".777".
extern const char* const FormatExtensions[FormatCount];

// The icon each format's class shows: a file and the position of the icon among
// the file's icons.
struct FormatIcon {
    char iconFile[MAX_PATH];
    int32_t iconNumber;
};
extern FormatIcon FormatIcons[FormatCount];
// HostFolder + "Pakelo.exe", icon 1: the standard icon of every format.
void SetStandardIcon(FormatIcon* icon);

// Whether an extension can name a key of its own: a dot, then at least one
// character, no backslash (Shift-JIS trail bytes are stepped over), no control
// character and at most 255 bytes. Anything else would reach another key.
bool IsPlainExtension(const char* extension);

// Points `extension` at the format's class, backing up the class it named
// before; false (nothing written) for an extension that is not plain or a
// FormatId out of range.
bool AssociateExtension(const char* extension, int formatId);
// Gives an extension back: the backed-up class becomes its default again, or the
// key goes when Pakelo created it. An extension that names another class by now
// is left alone.
void RestoreExtension(const char* extension, int formatId);
// True when the extension names one of Pakelo's classes and that class exists.
bool IsAssociated(const char* extension);
// Fills FormatIcons from the classes' DefaultIcon values, the standard icon
// where a format is not associated.
void LoadFormatIcons();
