#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/test_paths.h"

namespace {

// Each test works on its own config folder; the program's globals are pointed
// at it and the record starts from zero, as in a fresh process.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = MakeScratchFolder(std::string("settings_") + info->name());
        CopyText(ConfigFolder, folder_.c_str());
        memset(&Settings, 0, sizeof Settings);
    }
    std::string ConfigFile() const { return folder_ + "Pakelo.cfg"; }
    std::string ReadConfig() const {
        std::string contents;
        EXPECT_TRUE(ReadWholeFile(ConfigFile(), &contents));
        return contents;
    }
    void LoadFrom(const std::string& contents) {
        ASSERT_TRUE(WriteWholeFile(ConfigFile(), contents));
        LoadSettings();
    }
    static SettingsRecord Defaults() {
        char saved[MAX_PATH];
        CopyText(saved, ConfigFolder);
        CopyText(ConfigFolder, "Z:\\nonexistent-pakelo-folder\\");
        LoadSettings();
        SettingsRecord defaults = Settings;
        CopyText(ConfigFolder, saved);
        return defaults;
    }
    std::string folder_;
};

void AppendLittleEndian(std::string* out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out->push_back((char)((value >> (8 * i)) & 0xFF));
}

// The file that the defaults give, written out byte by byte.
std::string DefaultFileBytes() {
    std::string b(1, '\x05');
    // WindowPlacement: the rectangle 0, 0, 480, 300; not maximised or minimised.
    for (uint32_t v : {0u, 0u, 480u, 300u}) AppendLittleEndian(&b, v, 4);
    b.append(4, '\0');
    // ViewSettings.
    for (uint32_t w : {130u, 80u, 80u, 50u, 60u, 100u, 80u, 80u, 40u}) AppendLittleEndian(&b, w, 2);
    for (int i = 0; i < 9; ++i) b.push_back((char)i);
    b.push_back('\0');
    AppendLittleEndian(&b, 100, 2);
    b.append("\x01\x01\x01\x00\x01\x00\x04", 7);
    b.append(3, '\0');
    AppendLittleEndian(&b, IDM_SORT_STORAGE_ORDER, 4);
    b.append(8, '\0');
    // ColourSettings.
    for (uint32_t c : {0xFFFFFFu, 0u, 0xFFFFFFu, 0u}) AppendLittleEndian(&b, c, 4);
    b.append(4, '\0');
    // BehaviourSettings: MultiInstanceMode 1, CompressFormat -1, ShowOpenProgress 1.
    b.append("\x00\x00\x00\x00\x00\x01\x00\x00\xFF\x00\x00\x00\x00\x00\x01", 15);
    b.append(4, '\0');
    // ArchiveOptions: lh5, ZIP 6, LZX 15, RAR 3, GCA per file.
    b.append("\x02\x06\x00\x00\x0F\x00\x00\x00", 8);
    AppendLittleEndian(&b, 0, 4);
    b.append("\x03\x00\x00\x00", 4);
    AppendLittleEndian(&b, 0, 4);
    b.append("\x00\x01\x00\x00", 4);
    b.append(4, '\0');
    EXPECT_EQ(b.size(), 140u);
    b.append(10, '?');  // Two folders, four library folders, four sounds: all empty.
    for (const char* title : {"ファイル名", "圧縮前", "圧縮後", "圧縮率", "圧縮形式", "日付/時間", "ファイルパス",
                              "種類", "番号"}) {
        b += title;
        b += '?';
    }
    return b;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (unsigned char c : bytes) {
        FormatText(digits, sizeof digits, "%02X ", c);
        text += digits;
    }
    return text;
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsThatSaveAs224Bytes) {
    LoadSettings();
    SaveSettings();
    std::string saved = ReadConfig();
    EXPECT_EQ(saved.size(), 224u);
    std::string expected = DefaultFileBytes();
    EXPECT_EQ(Hex(saved), Hex(expected));
    // The first title is stored in Shift-JIS.
    EXPECT_EQ(Hex(saved.substr(150, 11)), "83 74 83 40 83 43 83 8B 96 BC 3F ");
}

TEST_F(SettingsFileTest, AllStringsEmptySaveAs159Bytes) {
    LoadSettings();
    for (auto& title : Settings.ColumnTitles) title[0] = '\0';
    SaveSettings();
    std::string saved = ReadConfig();
    ASSERT_EQ(saved.size(), 159u);
    EXPECT_EQ(saved.substr(140), std::string(19, '?'));
}

TEST_F(SettingsFileTest, EveryFieldSurvivesSaveAndLoad) {
    Settings.WindowPlacement.MainWindowRect = {-20, 15, 700, 560};
    Settings.WindowPlacement.MainWindowMaximized = 1;
    for (int i = 0; i < ColumnCount; ++i) {
        Settings.ViewSettings.ColumnWidths[i] = (int16_t)(10 + i);
        Settings.ViewSettings.ColumnOrder[i] = (uint8_t)(8 - i);
    }
    Settings.ViewSettings.TreeWidth = 321;
    Settings.ViewSettings.ToolbarText = 1;
    Settings.ViewSettings.AlwaysOnTop = 1;
    Settings.ViewSettings.ListViewMode = 2;
    Settings.ViewSettings.SortCommand = IDM_SORT_DATE;
    Settings.ViewSettings.SortReverse = 1;
    Settings.ColourSettings = {0x123456, 0x654321, 0xABCDEF, 0x0F0F0F, {}};
    Settings.BehaviourSettings.ExtractPlaceMode = 3;
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    Settings.BehaviourSettings.AutoFolderMode = 2;
    Settings.BehaviourSettings.MultiInstanceMode = 2;
    Settings.BehaviourSettings.ShellOpenAction = 3;
    Settings.BehaviourSettings.CompressFormat = 11;
    Settings.BehaviourSettings.AfterExtractFlags = 1;
    Settings.BehaviourSettings.SoundEnabled = 1;
    Settings.ArchiveOptions.LzhMethod = 5;
    Settings.ArchiveOptions.ZipLevel = 9;
    Settings.ArchiveOptions.CabMethod = 1;
    Settings.ArchiveOptions.CabLzxLevel = 21;
    Settings.ArchiveOptions.CabVolumeSizeKB = 1440;
    Settings.ArchiveOptions.RarLevel = 5;
    Settings.ArchiveOptions.RarVolumeSizeBytes = 0x12345678;
    Settings.ArchiveOptions.Yz1Mode = 2;
    Settings.ArchiveOptions.GcaMethod = 2;
    CopyText(Settings.DefaultExtractFolder, "C:\\展開\\表\\");
    CopyText(Settings.DefaultCompressFolder, "D:\\ソフト\\");
    CopyText(Settings.ExtraDllFolders[2], "%WINDIR%\\lib");
    CopyText(Settings.SoundFiles[3], "C:\\snd\\done.wav");
    CopyText(Settings.ColumnTitles[0], "名前");
    CopyText(Settings.ColumnTitles[8], "No.");
    SettingsRecord written = Settings;
    SaveSettings();
    memset(&Settings, 0xCC, sizeof Settings);
    LoadSettings();
    EXPECT_EQ(memcmp(&Settings, &written, sizeof Settings), 0);
    EXPECT_STREQ(Settings.DefaultExtractFolder, "C:\\展開\\表\\");
    EXPECT_STREQ(Settings.ColumnTitles[8], "No.");
}

TEST_F(SettingsFileTest, ForeignVersionByteGivesDefaults) {
    const SettingsRecord defaults = Defaults();
    std::string good = DefaultFileBytes();
    good[1] = 77;  // A left edge the defaults do not have.
    struct Row {
        const char* name;
        std::string contents;
    } rows[] = {
        {"version 4", std::string(1, '\x04') + good.substr(1)},
        {"version 6", std::string(1, '\x06') + good.substr(1)},
        {"version 0", std::string(1, '\x00') + good.substr(1)},
        {"empty file", std::string()},
    };
    for (const Row& row : rows) {
        LoadFrom(row.contents);
        EXPECT_EQ(memcmp(&Settings, &defaults, sizeof Settings), 0) << row.name;
        // The next save writes the current format.
        SaveSettings();
        EXPECT_EQ(ReadConfig(), DefaultFileBytes()) << row.name;
    }
    LoadFrom(good);
    EXPECT_EQ(Settings.WindowPlacement.MainWindowRect.left, 77) << "version 5 is read";
}

TEST_F(SettingsFileTest, ShortFileIsReadAsFarAsItGoes) {
    std::string file(1, '\x05');
    for (uint32_t v : {10u, 20u, 300u, 400u}) AppendLittleEndian(&file, v, 4);
    file.append(4, '\0');
    for (uint32_t w : {11u, 22u, 33u, 44u, 55u}) AppendLittleEndian(&file, w, 2);
    LoadFrom(file);
    EXPECT_EQ(Settings.WindowPlacement.MainWindowRect.left, 10);
    EXPECT_EQ(Settings.WindowPlacement.MainWindowRect.bottom, 400);
    EXPECT_EQ(Settings.ViewSettings.ColumnWidths[4], 55);
    EXPECT_EQ(Settings.ViewSettings.ColumnWidths[5], 0);
    EXPECT_EQ(Settings.ColourSettings.ListBackColour, 0u);
    EXPECT_EQ(Settings.ArchiveOptions.CabVolumeSizeKB, 0u);
    EXPECT_STREQ(Settings.ColumnTitles[0], "");
    // The choices the missing bytes left at 0 that are not valid values.
    EXPECT_EQ(Settings.ViewSettings.ListViewMode, 4);
    EXPECT_EQ(Settings.ViewSettings.SortCommand, 40078u);
    for (int i = 0; i < ColumnCount; ++i) EXPECT_EQ(Settings.ViewSettings.ColumnOrder[i], i) << "column " << i;

    // Cut inside the strings: the started string keeps what is there.
    LoadFrom(DefaultFileBytes().substr(0, 140) + "C:\\x?D:\\y");
    EXPECT_STREQ(Settings.DefaultExtractFolder, "C:\\x");
    EXPECT_STREQ(Settings.DefaultCompressFolder, "D:\\y");
    EXPECT_STREQ(Settings.ExtraDllFolders[0], "");
    EXPECT_STREQ(Settings.ColumnTitles[8], "");
}

// Bytes from a list of values, zeros included.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back((char)v);
    return bytes;
}

TEST_F(SettingsFileTest, DamagedValuesAreRepairedOnLoading) {
    // Each row damages the default file at one place, loads it and saves it
    // again; the saved bytes at that place show what the loading made of it.
    // File offsets: the blocks start at 1, 21, 73, 93 and 112.
    const std::string identity = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8});
    struct Row {
        const char* name;
        size_t offset;
        std::string stored;
        std::string expected;
    } rows[] = {
        {"MainWindowMaximized 2", 1 + 16, Bytes({2}), Bytes({1})},
        {"ColumnWidth negative", 21 + 0, Bytes({0x00, 0x80}), Bytes({0, 0})},
        {"ColumnOrder with 9", 21 + 18, Bytes({9, 1, 2, 3, 4, 5, 6, 7, 8}), identity},
        {"ColumnOrder with 1 twice", 21 + 18, Bytes({1, 1, 2, 3, 4, 5, 6, 7, 8}), identity},
        {"ColumnOrder all 0", 21 + 18, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), identity},
        {"ColumnOrder permutation kept", 21 + 18, Bytes({8, 7, 6, 5, 4, 3, 2, 1, 0}), Bytes({8, 7, 6, 5, 4, 3, 2, 1, 0})},
        {"TreeWidth negative", 21 + 28, Bytes({0xFF, 0xFF}), Bytes({100, 0})},
        {"TreeWidth 0 kept", 21 + 28, Bytes({0, 0}), Bytes({0, 0})},
        {"ShowToolbar 7", 21 + 31, Bytes({7}), Bytes({1})},
        {"ListViewMode 0", 21 + 36, Bytes({0}), Bytes({4})},
        {"ListViewMode 5", 21 + 36, Bytes({5}), Bytes({4})},
        {"ListViewMode 1 kept", 21 + 36, Bytes({1}), Bytes({1})},
        {"SortCommand 40077", 21 + 40, Bytes({0x8D, 0x9C, 0, 0}), Bytes({0x8E, 0x9C, 0, 0})},
        {"SortCommand 0xFFFFFFFF", 21 + 40, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), Bytes({0x8E, 0x9C, 0, 0})},
        {"SortCommand 40119 kept", 21 + 40, Bytes({0xB7, 0x9C, 0, 0}), Bytes({0xB7, 0x9C, 0, 0})},
        {"SortReverse 3", 21 + 44, Bytes({3}), Bytes({1})},
        {"ExtractPlaceMode 4", 93 + 1, Bytes({4}), Bytes({0})},
        {"CompressPlaceMode 9", 93 + 2, Bytes({9}), Bytes({0})},
        {"AutoFolderMode 3", 93 + 3, Bytes({3}), Bytes({0})},
        {"MultiInstanceMode 3", 93 + 5, Bytes({3}), Bytes({1})},
        {"MultiInstanceMode 0 kept", 93 + 5, Bytes({0}), Bytes({0})},
        {"DropAction 3", 93 + 6, Bytes({3}), Bytes({0})},
        {"ShellOpenAction 4", 93 + 7, Bytes({4}), Bytes({0})},
        {"CompressFormat 12", 93 + 8, Bytes({12}), Bytes({0xFF})},
        {"CompressFormat -2", 93 + 8, Bytes({0xFE}), Bytes({0xFF})},
        {"CompressFormat 5 left to start-up", 93 + 8, Bytes({5}), Bytes({5})},
        {"AfterExtractFlags unused bits", 93 + 10, Bytes({0xFF}), Bytes({1})},
        {"DoubleClickAction 3", 93 + 11, Bytes({3}), Bytes({0})},
        {"SoundEnabled 0x80", 93 + 12, Bytes({0x80}), Bytes({1})},
        {"LzhMethod 6", 112 + 0, Bytes({6}), Bytes({2})},
        {"LzhMethod 5 kept", 112 + 0, Bytes({5}), Bytes({5})},
        {"ZipLevel 10", 112 + 1, Bytes({10}), Bytes({6})},
        {"ZipLevel 9 kept", 112 + 1, Bytes({9}), Bytes({9})},
        {"ZipEncrypt 2", 112 + 2, Bytes({2}), Bytes({1})},
        {"CabMethod 3", 112 + 3, Bytes({3}), Bytes({0})},
        {"CabLzxLevel 14", 112 + 4, Bytes({14}), Bytes({15})},
        {"CabLzxLevel 22", 112 + 4, Bytes({22}), Bytes({15})},
        {"CabLzxLevel 21 kept", 112 + 4, Bytes({21}), Bytes({21})},
        {"RarLevel 6", 112 + 12, Bytes({6}), Bytes({3})},
        {"Yz1Mode 3", 112 + 20, Bytes({3}), Bytes({0})},
        {"GcaMethod 3", 112 + 21, Bytes({3}), Bytes({1})},
        {"reserved bytes kept", 112 + 24, Bytes({1, 2, 3, 4}), Bytes({1, 2, 3, 4})},
    };
    for (const Row& row : rows) {
        std::string file = DefaultFileBytes();
        file.replace(row.offset, row.stored.size(), row.stored);
        LoadFrom(file);
        SaveSettings();
        std::string saved = ReadConfig();
        ASSERT_EQ(saved.size(), file.size()) << row.name;
        EXPECT_EQ(Hex(saved.substr(row.offset, row.expected.size())), Hex(row.expected)) << row.name;
        // Nothing else changed.
        saved.replace(row.offset, row.expected.size(), row.stored);
        EXPECT_EQ(Hex(saved), Hex(file)) << row.name;
    }
    // The repaired values are the ones in memory, too.
    LoadFrom(DefaultFileBytes().replace(21 + 36, 1, Bytes({9})));
    EXPECT_EQ(Settings.ViewSettings.ListViewMode, 4);
}

TEST_F(SettingsFileTest, OverlongStringsAreCutAndTheNextOnesStayInPlace) {
    struct Row {
        const char* name;
        std::string first;    // Stored as DefaultExtractFolder.
        std::string title;    // Stored as ColumnTitles[0].
        std::string expectedFirst;
        std::string expectedTitle;
    } rows[] = {
        {"exact fit", std::string(259, 'a'), std::string(127, 't'), std::string(259, 'a'), std::string(127, 't')},
        {"one byte over", std::string(260, 'a'), std::string(128, 't'), std::string(259, 'a'), std::string(127, 't')},
        {"far over", std::string(5000, 'a'), std::string(900, 't'), std::string(259, 'a'), std::string(127, 't')},
        {"double-byte character across the end", std::string(258, 'a') + "表", std::string(126, 't') + "ソ",
         std::string(258, 'a'), std::string(126, 't')},
        {"double-byte character at the end", std::string(257, 'a') + "表", std::string(125, 't') + "ソ",
         std::string(257, 'a') + "表", std::string(125, 't') + "ソ"},
    };
    for (const Row& row : rows) {
        std::string file = DefaultFileBytes().substr(0, 140);
        file += row.first + "?D:\\next?" + std::string(8, '?') + row.title + "?second?";
        LoadFrom(file);
        EXPECT_EQ(std::string(Settings.DefaultExtractFolder), row.expectedFirst) << row.name;
        EXPECT_STREQ(Settings.DefaultCompressFolder, "D:\\next") << row.name;
        EXPECT_EQ(std::string(Settings.ColumnTitles[0]), row.expectedTitle) << row.name;
        EXPECT_STREQ(Settings.ColumnTitles[1], "second") << row.name;
    }
}

TEST_F(SettingsFileTest, QuestionMarkInATextIsReplacedWhenSaving) {
    LoadSettings();
    CopyText(Settings.ColumnTitles[0], "何?");
    CopyText(Settings.ColumnTitles[1], "?a?");
    std::string full(126, 'x');
    CopyText(Settings.ColumnTitles[2], (full + "?").c_str());  // No room for the wider character.
    CopyText(Settings.DefaultExtractFolder, "C:\\a?b\\");
    SaveSettings();
    std::string saved = ReadConfig();
    EXPECT_NE(saved.find("C:\\a？b\\?"), std::string::npos);
    EXPECT_NE(saved.find("何？?？a？?"), std::string::npos);
    EXPECT_NE(saved.find(full + "_?"), std::string::npos);
    LoadSettings();
    EXPECT_STREQ(Settings.ColumnTitles[0], "何？");
    EXPECT_STREQ(Settings.ColumnTitles[1], "？a？");
    EXPECT_EQ(std::string(Settings.ColumnTitles[2]), full + "_");
    EXPECT_STREQ(Settings.ColumnTitles[3], "圧縮率") << "later strings stay in place";
    EXPECT_STREQ(Settings.DefaultExtractFolder, "C:\\a？b\\");
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFile) {
    const std::string old = "old settings";
    ASSERT_TRUE(WriteWholeFile(ConfigFile(), old));
    LoadSettings();

    // The new file cannot be created beside the old one.
    ASSERT_TRUE(CreateDirectoryA((ConfigFile() + ".new").c_str(), nullptr));
    SaveSettings();
    EXPECT_EQ(ReadConfig(), old) << "new file not creatable";
    ASSERT_TRUE(RemoveDirectoryA((ConfigFile() + ".new").c_str()));

    // The old file is held open without sharing, so it cannot be replaced.
    HANDLE holder = CreateFileA(ConfigFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    SaveSettings();
    CloseHandle(holder);
    EXPECT_EQ(ReadConfig(), old) << "old file not replaceable";
    EXPECT_EQ(GetFileAttributesA((ConfigFile() + ".new").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the unfinished new file is removed";

    SaveSettings();
    EXPECT_EQ(ReadConfig(), DefaultFileBytes());
    EXPECT_EQ(GetFileAttributesA((ConfigFile() + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, ReadMarkedStringLeavesTheFileJustAfterTheMarker) {
    std::string text = std::string(1000, 'a') + "?bc?" + "rest";
    ASSERT_TRUE(WriteWholeFile(ConfigFile(), text));
    HANDLE file = CreateFileA(ConfigFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char small[8];
    memset(small, 'S', sizeof small);
    ReadMarkedString(file, small, sizeof small);
    EXPECT_STREQ(small, "aaaaaaa");
    char next[8];
    ReadMarkedString(file, next, sizeof next);
    EXPECT_STREQ(next, "bc");
    char rest[8];
    ReadMarkedString(file, rest, sizeof rest);
    EXPECT_STREQ(rest, "rest") << "a string ended by the end of the file";
    ReadMarkedString(file, rest, sizeof rest);
    EXPECT_STREQ(rest, "") << "nothing left";
    CloseHandle(file);
}

}  // namespace
