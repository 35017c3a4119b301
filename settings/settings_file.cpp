// The settings record, its defaults, and the file "Pakelo.cfg": the version
// byte 5, the five blocks byte for byte, then nineteen strings each ended by '?'.
#include <windows.h>

#include <cstring>
#include <string>

#include "common/path_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "settings/settings_repair.h"

SettingsRecord Settings;
char ProgramFolder[MAX_PATH];
char ConfigFolder[MAX_PATH];
char WorkFolder[MAX_PATH];

static const unsigned char SettingsFileVersion = 5;
static const char SettingsFileName[] = "Pakelo.cfg";
// The new file is written under this name beside the old one and renamed over
// it only when it is complete.
static const char SettingsNewFileName[] = "Pakelo.cfg.new";
static const char StringEnd = '?';

struct StringField {
    char* text;
    size_t capacity;
};

// The nineteen strings in file order.
static int SettingsStrings(StringField* fields) {
    int count = 0;
    fields[count++] = {Settings.DefaultExtractFolder, SettingsPathCapacity};
    fields[count++] = {Settings.DefaultCompressFolder, SettingsPathCapacity};
    for (int i = 0; i < ExtraDllFolderCount; ++i) fields[count++] = {Settings.ExtraDllFolders[i], SettingsPathCapacity};
    for (int i = 0; i < SoundFileCount; ++i) fields[count++] = {Settings.SoundFiles[i], SettingsPathCapacity};
    for (int i = 0; i < ColumnCount; ++i) fields[count++] = {Settings.ColumnTitles[i], ColumnTitleCapacity};
    return count;
}
static const int SettingsStringCount = 2 + ExtraDllFolderCount + SoundFileCount + ColumnCount;

static void SetDefaultSettings() {
    static const int16_t widths[ColumnCount] = {130, 80, 80, 50, 60, 100, 80, 80, 40};
    static const char* const titles[ColumnCount] = {"ファイル名", "圧縮前", "圧縮後", "圧縮率", "圧縮形式",
                                                    "日付/時間", "ファイルパス", "種類", "番号"};
    WindowPlacementBlock& window = Settings.WindowPlacement;
    window.MainWindowRect.right = window.MainWindowRect.left + 480;
    window.MainWindowRect.bottom = window.MainWindowRect.top + 300;

    ViewSettingsBlock& view = Settings.ViewSettings;
    for (int i = 0; i < ColumnCount; ++i) {
        view.ColumnWidths[i] = widths[i];
        view.ColumnOrder[i] = (uint8_t)i;
        CopyText(Settings.ColumnTitles[i], titles[i]);
    }
    view.TreeWidth = 100;
    view.ShowTreeView = 1;
    view.ShowToolbar = 1;
    view.FlatToolbar = 1;
    view.ShowStatusBar = 1;
    view.ListViewMode = 4;
    view.SortCommand = IDM_SORT_STORAGE_ORDER;

    Settings.ColourSettings.ListBackColour = 0xFFFFFF;
    Settings.ColourSettings.TreeBackColour = 0xFFFFFF;

    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.CompressFormat = -1;
    behaviour.ShowOpenProgress = 1;
    behaviour.MultiInstanceMode = 1;

    ArchiveOptionsBlock& options = Settings.ArchiveOptions;
    options.ZipLevel = 6;
    options.LzhMethod = 2;
    options.CabLzxLevel = 15;
    options.RarLevel = 3;
    options.GcaMethod = 1;
}

static std::string SettingsFilePath(const char* name) { return std::string(ConfigFolder) + name; }

// Reads up to `size` bytes; a short file leaves the rest as it was (zero).
static void ReadBlock(HANDLE file, void* block, DWORD size) {
    DWORD read = 0;
    ReadFile(file, block, size, &read, nullptr);
}

void ReadMarkedString(HANDLE file, char* destination, size_t capacity) {
    // Reads in chunks and puts the file position back to just after the '?', so
    // the file is left exactly where a byte-by-byte read would leave it.
    size_t length = 0;
    bool cut = false;
    char chunk[512];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr) || read == 0) break;
        DWORD used = 0;
        bool ended = false;
        while (used < read) {
            char c = chunk[used++];
            if (c == StringEnd) {
                ended = true;
                break;
            }
            if (capacity > 0 && length + 1 < capacity) {
                destination[length++] = c;
            } else {
                cut = true;  // Beyond the field: read and dropped.
            }
        }
        if (ended) {
            if (used < read) {
                LARGE_INTEGER back;
                back.QuadPart = -(LONGLONG)(read - used);
                SetFilePointerEx(file, back, nullptr, FILE_CURRENT);
            }
            break;
        }
    }
    if (capacity == 0) return;
    destination[length] = '\0';
    if (cut) {
        // Do not keep the first half of a double-byte character that was cut.
        destination[WholeCharacterPrefix(destination, length)] = '\0';
    }
}

void LoadSettings() {
    memset(&Settings, 0, sizeof Settings);
    std::string path = SettingsFilePath(SettingsFileName);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    unsigned char version = 0;
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) ReadFile(file, &version, 1, &read, nullptr);
    if (file == INVALID_HANDLE_VALUE || read != 1 || version != SettingsFileVersion) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        SetDefaultSettings();
        return;
    }
    ReadBlock(file, &Settings.WindowPlacement, sizeof Settings.WindowPlacement);
    ReadBlock(file, &Settings.ViewSettings, sizeof Settings.ViewSettings);
    ReadBlock(file, &Settings.ColourSettings, sizeof Settings.ColourSettings);
    ReadBlock(file, &Settings.BehaviourSettings, sizeof Settings.BehaviourSettings);
    ReadBlock(file, &Settings.ArchiveOptions, sizeof Settings.ArchiveOptions);
    StringField fields[SettingsStringCount];
    SettingsStrings(fields);
    for (const StringField& field : fields) ReadMarkedString(file, field.text, field.capacity);
    CloseHandle(file);
    RepairSettings(&Settings);
}

// Appends one string with its end marker. A '?' in the text would end it early
// and shift every later string, so it becomes the full-width '？' (or '_' where
// the wider character would no longer fit the field when read back).
static void AppendMarkedString(std::string* out, const char* text, size_t capacity) {
    static const char fullWidthQuestion[] = "？";
    size_t length = strnlen(text, capacity);
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (i + 1 < length && CharLength(text + i) == 2) {
            out->append(text + i, 2);
            written += 2;
            ++i;
        } else if (c == StringEnd) {
            size_t rest = length - i - 1;
            if (written + 2 + rest < capacity) {
                out->append(fullWidthQuestion);
                written += 2;
            } else {
                out->push_back('_');
                ++written;
            }
        } else {
            out->push_back(c);
            ++written;
        }
    }
    out->push_back(StringEnd);
}

static std::string SettingsFileContents(const SettingsRecord& record) {
    std::string contents(1, (char)SettingsFileVersion);
    contents.append((const char*)&record.WindowPlacement, sizeof record.WindowPlacement);
    contents.append((const char*)&record.ViewSettings, sizeof record.ViewSettings);
    contents.append((const char*)&record.ColourSettings, sizeof record.ColourSettings);
    contents.append((const char*)&record.BehaviourSettings, sizeof record.BehaviourSettings);
    contents.append((const char*)&record.ArchiveOptions, sizeof record.ArchiveOptions);
    AppendMarkedString(&contents, record.DefaultExtractFolder, SettingsPathCapacity);
    AppendMarkedString(&contents, record.DefaultCompressFolder, SettingsPathCapacity);
    for (const auto& folder : record.ExtraDllFolders) AppendMarkedString(&contents, folder, SettingsPathCapacity);
    for (const auto& sound : record.SoundFiles) AppendMarkedString(&contents, sound, SettingsPathCapacity);
    for (const auto& title : record.ColumnTitles) AppendMarkedString(&contents, title, ColumnTitleCapacity);
    return contents;
}

void SaveSettings() {
    std::string contents = SettingsFileContents(Settings);
    std::string newPath = SettingsFilePath(SettingsNewFileName);
    std::string path = SettingsFilePath(SettingsFileName);
    HANDLE file = CreateFileA(newPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    BOOL complete = WriteFile(file, contents.data(), (DWORD)contents.size(), &written, nullptr) &&
                    written == contents.size() && FlushFileBuffers(file);
    complete = CloseHandle(file) && complete;
    if (!complete || !MoveFileExA(newPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        DeleteFileA(newPath.c_str());
}
