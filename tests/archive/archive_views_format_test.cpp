// The texts the views show, computed without any window.
#include <gtest/gtest.h>

#include <initializer_list>

#include <cstring>
#include <vector>

#include "archive/archive_views.h"
#include "archive/command_state.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"

TEST(ArchiveViewsStatusBar, PartsAndEdgesPerFormatAndSelfExtraction) {
    struct Case {
        const char* name;
        const char* extension;
        bool sfx;
        int files;
        uint64_t total;
        uint32_t archiveSize;
        int edges[6];
        const char* texts[5];
    };
    const Case cases[] = {
        {"plain lzh", ".lzh", false, 3, 1000, 400, {38, 138, 280, 420, 514, 2000},
         {"[LZH]", "ファイル数:   3個", "合計サイズ:      1000Byte", "書庫サイズ:       400Byte",
          "全体圧縮率: 40%"}},
        {"self-extracting lzh", ".lzh", true, 12345, 10, 3, {68, 168, 310, 450, 544, 2000},
         {"[LZH-SFX]", "ファイル数:12345個", "合計サイズ:        10Byte", "書庫サイズ:         3Byte",
          "全体圧縮率: 30%"}},
        {"zip sfx", ".zip", true, 1, 1, 1, {68, 168, 310, 450, 544, 2000},
         {"[ZIP-SFX]", "ファイル数:   1個", "合計サイズ:         1Byte", "書庫サイズ:         1Byte",
          "全体圧縮率:100%"}},
        {"total 0 gives ratio 0", ".cab", false, 0, 0, 24, {38, 138, 280, 420, 514, 2000},
         {"[CAB]", "ファイル数:   0個", "合計サイズ:         0Byte", "書庫サイズ:        24Byte",
          "全体圧縮率:  0%"}},
        {"plug-in and digits", ".etc", false, 1, 5, 5, {38, 138, 280, 420, 514, 2000},
         {"[ETC]", "ファイル数:   1個", "合計サイズ:         5Byte", "書庫サイズ:         5Byte",
          "全体圧縮率:100%"}},
        {"777", ".777", false, 1, 5, 5, {38, 138, 280, 420, 514, 2000},
         {"[777]", "ファイル数:   1個", "合計サイズ:         5Byte", "書庫サイズ:         5Byte",
          "全体圧縮率:100%"}},
        // 50 000 members of 100 000 bytes: past 32 bits, and so is size × 100.
        {"sizes past 32 bits", ".lzh", false, 32767, 5000000000ull, 4000000000u,
         {38, 138, 280, 420, 514, 2000},
         {"[LZH]", "ファイル数:32767個", "合計サイズ:5000000000Byte", "書庫サイズ:4000000000Byte",
          "全体圧縮率: 80%"}},
    };
    for (const Case& c : cases) {
        StatusBarLayout layout;
        memset(&layout, 0x55, sizeof layout);
        FormatStatusBar(c.extension, c.sfx, c.files, c.total, c.archiveSize, &layout);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(layout.rightEdges[i], c.edges[i]) << c.name << " edge " << i;
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(layout.texts[i], c.texts[i]) << c.name << " part " << i;
    }
}

TEST(ArchiveViewsStatusBar, EdgesGrowWithTheScreenResolution) {
    const struct {
        const char* name;
        bool sfx;
        int dotsPerInch;
        int edges[6];
    } rows[] = {
        {"96 dpi keeps the pixels", false, 96, {38, 138, 280, 420, 514, 2000}},
        {"120 dpi, large fonts", false, 120, {48, 173, 350, 525, 643, 2000}},
        {"144 dpi, self-extracting", true, 144, {102, 252, 465, 675, 816, 2000}},
        {"no resolution known", false, 0, {38, 138, 280, 420, 514, 2000}},
    };
    for (const auto& row : rows) {
        StatusBarLayout layout;
        FormatStatusBar(".lzh", row.sfx, 1, 1, 1, &layout);
        ScaleStatusBarEdges(&layout, row.dotsPerInch);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(layout.rightEdges[i], row.edges[i]) << row.name << " edge " << i;
    }
}

TEST(ArchiveViewsStatusBar, PartsGrowToTheirTextsAndPushTheRestAlong) {
    const struct {
        const char* name;
        int widths[5];
        int edges[6];
    } rows[] = {
        {"every text fits", {20, 80, 100, 100, 60}, {38, 138, 280, 420, 514, 2000}},
        {"a wide count widens its part only", {20, 120, 100, 100, 60}, {38, 168, 310, 450, 544, 2000}},
        {"every part too narrow", {40, 110, 150, 150, 100}, {50, 170, 330, 490, 600, 2000}},
        {"the rest follows the last part", {20, 80, 100, 100, 2000}, {38, 138, 280, 420, 2430, 2431}},
    };
    for (const auto& row : rows) {
        StatusBarLayout layout;
        FormatStatusBar(".lzh", false, 1, 1, 1, &layout);
        FitStatusBarEdges(&layout, row.widths, 10);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(layout.rightEdges[i], row.edges[i]) << row.name << " edge " << i;
    }
}

static ArchiveEntry MakeEntry(const char* name, uint32_t original, uint32_t packed, uint16_t ratio,
                              const char* method, uint16_t date, uint16_t time) {
    ArchiveEntry entry = {};
    strcpy(entry.fileName, name);
    entry.uncompressedSize = original;
    entry.compressedSize = packed;
    entry.ratio = ratio;
    memcpy(entry.method, method, strlen(method) < 8 ? strlen(method) : 8);  // Eight bytes fill it without a zero.
    entry.date = date;
    entry.time = time;
    return entry;
}

TEST(ArchiveViewsColumns, NineColumnTexts) {
    // 2024-03-09 17:45:58: date (44 << 9) | (3 << 5) | 9, time (17 << 11) | (45 << 5) | 29.
    const uint16_t date = (44 << 9) | (3 << 5) | 9, time = (17 << 11) | (45 << 5) | 29;
    struct Case {
        const char* name;
        ArchiveEntry entry;
        int row;
        const char* texts[9];
    };
    const Case cases[] = {
        {"top member", MakeEntry("readme.txt", 1234, 567, 459, "-lh5-", date, time), 0,
         {"readme.txt", "1234", "567", "45%", "-lh5-", "2024/03/09 17:45:58", "", "テキスト", "1"}},
        {"nested Shift-JIS", MakeEntry("docs/img/表示.txt", 0, 0, 0, "-lh0-", 0, 0), 41,
         {"表示.txt", "0", "0", "0%", "-lh0-", "1980/00/00 00:00:00", "docs/img/", "テキスト", "42"}},
        {"rooted", MakeEntry("/abs/x", 1, 1, 1000, "-lh0-", date, 0), 2,
         {"x", "1", "1", "100%", "-lh0-", "2024/03/09 00:00:00", "/abs/", "テキスト", "3"}},
        {"eight-byte method without its zero", MakeEntry("m", 4294967295u, 4294967295u, 0, "-lhabcde", 0, 0), 0,
         {"m", "4294967295", "4294967295", "0%", "-lhabcde", "1980/00/00 00:00:00", "", "テキスト", "1"}},
    };
    for (const Case& c : cases) {
        MemberColumns columns;
        memset(&columns, 0x55, sizeof columns);
        FormatMemberColumns(c.entry, c.row, "テキスト", &columns);
        for (int i = 0; i < 9; ++i) EXPECT_STREQ(columns.text[i], c.texts[i]) << c.name << " column " << i;
    }
}

TEST(ArchiveViewsFolderFilter, FolderPartWithoutLeadingSlashOrTrailingSeparator) {
    struct Case {
        const char* name;
        const char* filter;
        bool shown;
    };
    const Case cases[] = {
        {"x.txt", "", true},          {"a/x.txt", "", false},       {"a/x.txt", "a", true},
        {"a/b/y.txt", "a", false},    {"a/b/y.txt", "a/b", true},   {"/a/x.txt", "a", true},
        {"/x.txt", "", true},         {"A/x.txt", "a", false},      {"a/", "a", true},
        {"表/x.txt", "表", true},     {"a/b/y.txt", "a/b/", false}, {"ab/x.txt", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberInFolder(c.name, c.filter), c.shown) << c.name << " in '" << c.filter << "'";
}

TEST(ArchiveViewsSort, CommandsMapToColumnsAndKinds) {
    struct Case {
        uint32_t command;
        int column;
        bool numeric;
    };
    const Case cases[] = {
        {IDM_SORT_NAME, 0, false},   {IDM_SORT_ORIGINAL_SIZE, 1, true}, {IDM_SORT_PACKED_SIZE, 2, true},
        {IDM_SORT_RATIO, 3, true},   {IDM_SORT_METHOD, 4, false},       {IDM_SORT_DATE, 5, false},
        {IDM_SORT_FOLDER, 6, false}, {IDM_SORT_TYPE, 7, false},         {IDM_SORT_STORAGE_ORDER, 8, true}};
    for (const Case& c : cases) {
        bool numeric = !c.numeric;
        EXPECT_EQ(SortColumnOfCommand(c.command, &numeric), c.column) << c.command;
        EXPECT_EQ(numeric, c.numeric) << c.command;
    }
    bool numeric = false;
    EXPECT_EQ(SortColumnOfCommand(IDM_SORT_REVERSE, &numeric), -1) << "the reverse switch is not an order";
}

TEST(ArchiveViewsSort, NumbersAndTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool numeric;
        int sign;
    };
    const Case cases[] = {
        {"9", "10", true, -1},           // Numbers, not texts: 9 before 10.
        {"10", "9", true, 1},
        {"45%", "5%", true, 1},          // The ratio column's percent sign ends the number.
        {"  -12x", "12", true, 0},       // Blanks and one sign are skipped; the sign is ignored.
        {"", "0", true, 0},
        {"4294967295", "1", true, 1},    // Sizes past 31 bits still compare as sizes.
        {"abc.TXT", "ABD.txt", false, -1},  // Names case-insensitively.
        {"README", "readme", false, 0},
        {"b", "A", false, 1},
        {"2024/03/09 17:45:58", "2024/10/01 00:00:00", false, -1},
    };
    for (const Case& c : cases) {
        int result = CompareColumnTexts(c.a, c.b, c.numeric);
        int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.sign) << "'" << c.a << "' vs '" << c.b << "'";
    }
}

TEST(CurrentArchiveNameFlags, FoldersAndRootedNames) {
    struct Case {
        const char* name;
        std::vector<const char*> members;
        uint8_t allInFolders;
        uint8_t rooted;
    };
    const Case cases[] = {
        {"all in folders", {"a/x", "b\\y", "a/b/"}, 1, 0},
        {"one at the top", {"a/x", "y"}, 0, 0},
        {"rooted only at top level", {"/x"}, 0, 1},
        {"rooted inside a folder", {"\\a\\x", "a/y"}, 1, 1},
        {"Shift-JIS second byte is no separator", {"表"}, 0, 0},
        {"empty archive", {}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<ArchiveEntry> entries(c.members.size());
        for (size_t i = 0; i < c.members.size(); ++i) strcpy(entries[i].fileName, c.members[i]);
        uint8_t all = 0x55, rooted = 0x55;
        ComputeNameFlags(entries.data(), (int)entries.size(), &all, &rooted);
        EXPECT_EQ(all, c.allInFolders) << c.name;
        EXPECT_EQ(rooted, c.rooted) << c.name;
    }
}

TEST(ArchiveViewsCommandState, ByFormatSelfExtractionAndComponents) {
    auto with = [](std::initializer_list<ComponentId> present) {
        ComponentStatusRecord components = {};
        for (ComponentId id : present) components.entries[id].present = true;
        return components;
    };
    const ComponentStatusRecord lzh = with({ComponentUnlha32});
    const ComponentStatusRecord cab = with({ComponentCab32});
    const ComponentStatusRecord zipSfx = with({ComponentUnzip32, ComponentZip32j, ComponentSfx32gui, ComponentIzip32j});
    const ComponentStatusRecord zipNoMaker = with({ComponentUnzip32, ComponentSfx32gui});
    const ComponentStatusRecord rarBoth = with({ComponentUnrar32, ComponentRarExe, ComponentDefaultSfx});
    const ComponentStatusRecord rarNoSfx = with({ComponentUnrar32, ComponentRarExe});
    const ComponentStatusRecord rarReader = with({ComponentUnrar32});
    const ComponentStatusRecord yzdec = with({ComponentYz1, ComponentYzdec});
    const ComponentStatusRecord yz1 = with({ComponentYz1});
    ComponentStatusRecord all = {};
    for (auto& entry : all.entries) entry.present = true;

    struct Case {
        const char* name;
        bool open;
        int format;
        bool sfx;
        const ComponentStatusRecord* components;
        ArchiveCommandState expected;  // close, extract, sfx, recompress, test, delete, view modes
    };
    // Deletion stays offered where the format answers with its "not
    // supported" message (YZ1, GCA, NOA, 777) and is greyed where it could
    // only do nothing (ARJ, ISH, ACE, ZIP or RAR without their maker).
    const Case cases[] = {
        {"nothing open", false, 0, false, &all, {false, false, false, false, false, false, true}},
        {"lzh", true, 0, false, &lzh, {true, true, true, true, true, true, true}},
        {"lzh already sfx", true, 0, true, &all, {true, true, false, true, true, true, true}},
        {"cab", true, 2, false, &cab, {true, true, true, true, true, true, true}},
        {"zip with Zip32j, Sfx32gui and Izip32j", true, 1, false, &zipSfx, {true, true, true, true, true, true, true}},
        {"zip without a zip maker", true, 1, false, &zipNoMaker, {true, true, false, true, true, false, true}},
        {"zip beginning with MZ", true, 1, true, &zipSfx, {true, true, false, true, true, true, true}},
        {"rar with Rar.exe and Default.sfx", true, 3, false, &rarBoth, {true, true, true, true, true, true, true}},
        {"rar without Default.sfx", true, 3, false, &rarNoSfx, {true, true, false, true, true, true, true}},
        {"rar without Rar.exe", true, 3, false, &rarReader, {true, true, false, true, true, false, true}},
        {"yz1 with Yzdec.exe", true, 7, false, &yzdec, {true, true, true, true, true, true, true}},
        {"yz1 without", true, 7, false, &yz1, {true, true, false, true, true, true, true}},
        {"tar never", true, 4, false, &all, {true, true, false, true, true, true, true}},
        {"arj never", true, 5, false, &all, {true, true, false, true, true, false, true}},
        {"ace never", true, 8, false, &all, {true, true, false, true, true, false, true}},
        {"777 never", true, 11, false, &all, {true, true, false, true, true, true, true}},
        {"plug-in archive", true, 12, false, &all, {true, true, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        ArchiveCommandContext context = {c.open, c.format, c.sfx, c.components};
        ArchiveCommandState state = ComputeArchiveCommandState(context);
        EXPECT_EQ(state.closeArchive, c.expected.closeArchive) << c.name;
        EXPECT_EQ(state.extractAll, c.expected.extractAll) << c.name;
        EXPECT_EQ(state.makeSfx, c.expected.makeSfx) << c.name;
        EXPECT_EQ(state.recompress, c.expected.recompress) << c.name;
        EXPECT_EQ(state.test, c.expected.test) << c.name;
        EXPECT_EQ(state.deleteMembers, c.expected.deleteMembers) << c.name;
        EXPECT_EQ(state.viewModes, c.expected.viewModes) << c.name;
    }
}
