#include "setup/shellty_options.h"

#include "setup/registry_tools.h"

ExtractOptions SendToExtractOptions;
CompressOptions SendToCompressOptions;
ExtractOptions MenuExtractOptions;
CompressOptions MenuCompressOptions;

const char SendToExtractOptionsKey[] = "PakeloSendToExtract\\option\\SendTo";
const char MenuExtractOptionsKey[] = "PakeloSendToExtract\\option\\RMenu";
const char SendToCompressOptionsKey[] = "PakeloSendToCompress\\option\\SendTo";
const char MenuCompressOptionsKey[] = "PakeloSendToCompress\\option\\RMenu";

static void WriteMode(const char* key, const char* name, uint8_t mode) {
    WriteRegistryBinary(HKEY_CLASSES_ROOT, key, name, &mode, 1);
}

void SaveExtractOptions(const char* key, const ExtractOptions& options) {
    WriteMode(key, "DirectoryMakeMode", options.DirectoryMakeMode);
    WriteMode(key, "ExtraOpenMode", options.ExtraOpenMode);
    WriteMode(key, "NoDirectoryMode", options.NoDirectoryMode);
    WriteMode(key, "ExtraPlace", options.ExtraPlace);
    WriteRegistryText(HKEY_CLASSES_ROOT, key, "Default", options.Default);
}

void SaveCompressOptions(const char* key, const CompressOptions& options) {
    WriteMode(key, "CompressType", options.CompressType);
    WriteMode(key, "MakeSfxMode", options.MakeSfxMode);
    WriteMode(key, "CompressPlace", options.CompressPlace);
    WriteRegistryText(HKEY_CLASSES_ROOT, key, "Default", options.Default);
}

static void ReadFolder(const char* key, char (&folder)[MAX_PATH]) {
    char text[MAX_PATH];
    if (ReadRegistryText(HKEY_CLASSES_ROOT, key, "Default", text, sizeof text)) lstrcpynA(folder, text, MAX_PATH);
}

void LoadExtractOptions(const char* key, ExtractOptions* options) {
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, key)) return;
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "DirectoryMakeMode", &options->DirectoryMakeMode, 1);
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "ExtraOpenMode", &options->ExtraOpenMode, 1);
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "NoDirectoryMode", &options->NoDirectoryMode, 1);
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "ExtraPlace", &options->ExtraPlace, 1);
    ReadFolder(key, options->Default);
}

void LoadCompressOptions(const char* key, CompressOptions* options) {
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, key)) return;
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "CompressType", &options->CompressType, 1);
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "MakeSfxMode", &options->MakeSfxMode, 1);
    ReadRegistryBinary(HKEY_CLASSES_ROOT, key, "CompressPlace", &options->CompressPlace, 1);
    ReadFolder(key, options->Default);
}

void LoadShelltyOptions() {
    LoadExtractOptions(SendToExtractOptionsKey, &SendToExtractOptions);
    LoadCompressOptions(SendToCompressOptionsKey, &SendToCompressOptions);
    LoadExtractOptions(MenuExtractOptionsKey, &MenuExtractOptions);
    LoadCompressOptions(MenuCompressOptionsKey, &MenuCompressOptions);
}

void SaveShelltyOptions() {
    SaveExtractOptions(SendToExtractOptionsKey, SendToExtractOptions);
    SaveCompressOptions(SendToCompressOptionsKey, SendToCompressOptions);
    SaveExtractOptions(MenuExtractOptionsKey, MenuExtractOptions);
    SaveCompressOptions(MenuCompressOptionsKey, MenuCompressOptions);
}
