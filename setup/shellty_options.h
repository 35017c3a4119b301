#pragma once
#include <windows.h>

#include <cstdint>

// The options of the command lines that the shell extension builds, kept in the
// registry apart from Pakelo's own settings: one pair of records for the drop
// entries ("SendTo") and one for the menus ("RMenu").

struct ExtractOptions {
    uint8_t DirectoryMakeMode;  // 0 no automatic folder, 1 make one, 2 make one by analysis.
    uint8_t ExtraOpenMode;      // 1: open the destination afterwards.
    uint8_t NoDirectoryMode;    // 1: ignore the members' folders.
    uint8_t ExtraPlace;         // 0 Pakelo decides, 1 desktop, 2 the archive's folder, 3 Default.
    char Default[MAX_PATH];
};

struct CompressOptions {
    uint8_t CompressType;   // FormatId of the archive to create.
    uint8_t MakeSfxMode;    // 1: make it self-extracting.
    uint8_t CompressPlace;  // 0 Pakelo decides, 1 desktop, 2 the source's folder, 3 Default.
    char Default[MAX_PATH];
};

// Zero (all modes 0, folders empty) while the library is loaded.
extern ExtractOptions SendToExtractOptions;
extern CompressOptions SendToCompressOptions;
extern ExtractOptions MenuExtractOptions;
extern CompressOptions MenuCompressOptions;

// Their keys below HKEY_CLASSES_ROOT.
extern const char SendToExtractOptionsKey[];   // "PakeloSendToExtract\option\SendTo"
extern const char MenuExtractOptionsKey[];     // "PakeloSendToExtract\option\RMenu"
extern const char SendToCompressOptionsKey[];  // "PakeloSendToCompress\option\SendTo"
extern const char MenuCompressOptionsKey[];    // "PakeloSendToCompress\option\RMenu"

// One record to or from one key. Modes are REG_BINARY of one byte, the folder a
// REG_SZ. Reading leaves a field as it was when its value is missing or has
// another size; a key that cannot be opened leaves the whole record.
void SaveExtractOptions(const char* key, const ExtractOptions& options);
void SaveCompressOptions(const char* key, const CompressOptions& options);
void LoadExtractOptions(const char* key, ExtractOptions* options);
void LoadCompressOptions(const char* key, CompressOptions* options);

// All four records, SendTo keys first, then RMenu; extract before compress.
void LoadShelltyOptions();
void SaveShelltyOptions();
