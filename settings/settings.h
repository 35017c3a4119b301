#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The program-wide settings. The five blocks are written to Pakelo.cfg byte for
// byte, so their layout is the file format and is pinned below.

#pragma pack(push, 1)
struct WindowPlacementBlock {
    RECT MainWindowRect;  // Restored-state screen rectangle (LONG is 32 bits on Windows).
    uint8_t MainWindowMaximized;
    uint8_t MainWindowMinimized;
    uint8_t reserved[2];
};

struct ViewSettingsBlock {
    int16_t ColumnWidths[9];
    uint8_t ColumnOrder[9];
    uint8_t padding1;
    int16_t TreeWidth;
    uint8_t ShowTreeView;
    uint8_t ShowToolbar;
    uint8_t FlatToolbar;
    uint8_t ToolbarText;
    uint8_t ShowStatusBar;
    uint8_t AlwaysOnTop;
    uint8_t ListViewMode;  // 1 large icons, 2 small icons, 3 list, 4 details.
    uint8_t padding2[3];
    uint32_t SortCommand;  // Menu command of the sort order (40078 storage order ...).
    uint8_t SortReverse;
    uint8_t reserved[7];
};

struct ColourSettingsBlock {
    uint32_t ListBackColour;
    uint32_t ListTextColour;
    uint32_t TreeBackColour;
    uint32_t TreeTextColour;
    uint8_t reserved[4];
};

struct BehaviourSettingsBlock {
    uint8_t IgnoreFolders;
    uint8_t ExtractPlaceMode;   // 0 ask, 1 desktop, 2 the archive's folder, 3 DefaultExtractFolder.
    uint8_t CompressPlaceMode;  // 0 ask, 1 desktop, 2 first source's folder, 3 DefaultCompressFolder.
    uint8_t AutoFolderMode;     // 0 none, 1 named after the archive, 2 by the contents.
    uint8_t OpenAfterExtract;
    uint8_t MultiInstanceMode;  // 0 refused, 1 allowed, 2 handed to the running instance.
    uint8_t DropAction;
    uint8_t ShellOpenAction;
    int8_t CompressFormat;      // FormatId, or -1 for none.
    uint8_t MakeSelfExtracting;
    uint8_t AfterExtractFlags;  // Bit 0: quit after an extraction.
    uint8_t DoubleClickAction;  // 0 open, 1 extract, 2 test.
    uint8_t SoundEnabled;
    uint8_t ShowResult;
    uint8_t ShowOpenProgress;
    uint8_t reserved[4];
};

struct ArchiveOptionsBlock {
    uint8_t LzhMethod;  // 0 lh0, 1 lh1, 2 lh5, 3 lh6, 4 lh7, 5 lha.
    uint8_t ZipLevel;
    uint8_t ZipEncrypt;
    uint8_t CabMethod;  // 0 MSZIP, 1 LZX, 2 stored.
    uint8_t CabLzxLevel;
    uint8_t CabMultiVolume;
    uint8_t padding1[2];
    uint32_t CabVolumeSizeKB;
    uint8_t RarLevel;
    uint8_t RarMultiVolume;
    uint8_t padding2[2];
    uint32_t RarVolumeSizeBytes;
    uint8_t Yz1Mode;    // 0 normal, 1 password, 2 public-key password.
    uint8_t GcaMethod;  // 0 none, 1 per file, 2 solid.
    uint8_t RarPassword;
    uint8_t GcaPassword;
    uint8_t reserved[4];
};
#pragma pack(pop)

static_assert(sizeof(RECT) == 16, "");
static_assert(sizeof(WindowPlacementBlock) == 20, "WindowPlacement block is 20 bytes");
static_assert(offsetof(WindowPlacementBlock, MainWindowMaximized) == 16, "");
static_assert(sizeof(ViewSettingsBlock) == 52, "ViewSettings block is 52 bytes");
static_assert(offsetof(ViewSettingsBlock, ColumnOrder) == 18, "");
static_assert(offsetof(ViewSettingsBlock, TreeWidth) == 28, "");
static_assert(offsetof(ViewSettingsBlock, ListViewMode) == 36, "");
static_assert(offsetof(ViewSettingsBlock, SortCommand) == 40, "");
static_assert(offsetof(ViewSettingsBlock, SortReverse) == 44, "");
static_assert(sizeof(ColourSettingsBlock) == 20, "ColourSettings block is 20 bytes");
static_assert(sizeof(BehaviourSettingsBlock) == 19, "BehaviourSettings block is 19 bytes");
static_assert(offsetof(BehaviourSettingsBlock, CompressFormat) == 8, "");
static_assert(offsetof(BehaviourSettingsBlock, ShowOpenProgress) == 14, "");
static_assert(sizeof(ArchiveOptionsBlock) == 28, "ArchiveOptions block is 28 bytes");
static_assert(offsetof(ArchiveOptionsBlock, CabVolumeSizeKB) == 8, "");
static_assert(offsetof(ArchiveOptionsBlock, RarLevel) == 12, "");
static_assert(offsetof(ArchiveOptionsBlock, RarVolumeSizeBytes) == 16, "");
static_assert(offsetof(ArchiveOptionsBlock, Yz1Mode) == 20, "");
static_assert(offsetof(ArchiveOptionsBlock, GcaPassword) == 23, "");

constexpr size_t SettingsPathCapacity = 260;
constexpr size_t ColumnTitleCapacity = 128;
constexpr int ColumnCount = 9;
// Whether the ColumnCount numbers of `order` are each column exactly once: a
// stored order is used only then, since the header would otherwise show some
// column twice and lose another.
bool IsColumnPermutation(const uint8_t* order);
constexpr int ExtraDllFolderCount = 4;
constexpr int SoundFileCount = 4;

struct SettingsRecord {
    WindowPlacementBlock WindowPlacement;
    ViewSettingsBlock ViewSettings;
    ColourSettingsBlock ColourSettings;
    BehaviourSettingsBlock BehaviourSettings;
    ArchiveOptionsBlock ArchiveOptions;
    char DefaultExtractFolder[SettingsPathCapacity];
    char DefaultCompressFolder[SettingsPathCapacity];
    char ExtraDllFolders[ExtraDllFolderCount][SettingsPathCapacity];
    char SoundFiles[SoundFileCount][SettingsPathCapacity];  // 0 start, 1 end, 2 extracted, 3 compressed.
    char ColumnTitles[ColumnCount][ColumnTitleCapacity];
};

extern SettingsRecord Settings;

// The program's folders, each ending with a backslash (set by start-up).
extern char ProgramFolder[MAX_PATH];
extern char ConfigFolder[MAX_PATH];
extern char WorkFolder[MAX_PATH];

// Reads ConfigFolder's "Pakelo.cfg", or takes the defaults when it is missing
// or not of version 5; out-of-range values of a damaged file are repaired.
void LoadSettings();
// Writes "Pakelo.cfg.new" beside the file and renames it over "Pakelo.cfg"
// only when it is complete; a failure leaves the old file and says nothing.
// A '?' in a text becomes the full-width '？' (or '_' when that would not fit).
void SaveSettings();
// Reads one '?'-terminated string into a zero-terminated destination of the
// given capacity; bytes that do not fit are read and dropped.
void ReadMarkedString(HANDLE file, char* destination, size_t capacity);
void ExtendSearchPath();
// The sound file of an event (0 start, 1 end, 2 extracted, 3 compressed), or
// null when sounds are switched off or the event is unknown.
const char* EventSoundFile(int event);
