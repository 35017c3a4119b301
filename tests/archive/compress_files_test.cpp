// CompressFiles: the automatic place, the overwrite question and its way back
// to the dialog, the names typed there, the settings put back on every path,
// the self-extracting step, adding to the open archive and the source-list
// limit. Archives are checked by extracting them with lhasa.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <vector>

#include "archive/compress.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

const char OverwriteText[] =
    "指定されたファイルはすでに存在します。\nこのまま処理を続けると上書きされてしまいますがよろしいですか？？";
const char CompressCaption[] = "圧縮ですね";

const FileTree TwoFiles = {{"a.txt", "alpha\r\n"}, {"b.txt", std::string(5000, 'b')}};

std::string DialogText(HWND dialog, int id) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

HWND EmbeddedPage(HWND dialog) { return FindWindowExA(dialog, nullptr, "#32770", nullptr); }

using CompressFilesTest = CompressSession;

TEST_F(CompressFilesTest, PlaceBesideTheSourcesMakesTheArchiveWithoutADialog) {
    std::string in = MakeSources("in\\", TwoFiles);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    DialogRobot robot;
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" \"b.txt\" ", in.c_str(), CompressAutoPlace, 0), 1);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(in + "a.lzh", TwoFiles));
}

TEST_F(CompressFilesTest, ExistingArchiveAsksAndNoOpensTheDialogWhereTypedDataGivesDataLzh) {
    std::string in = MakeSources("in\\", TwoFiles);
    ASSERT_TRUE(WriteWholeFile(in + "a.lzh", "old"));
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    std::string shownFolder, shownName;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        if (WindowText(dialog) == CompressCaption) {
            shownFolder = DialogText(dialog, IDC_COMPRESS_FOLDER);
            shownName = DialogText(dialog, IDC_COMPRESS_FILE_NAME);
            SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "data");
            return IDOK;
        }
        return IDNO;
    });
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" \"b.txt\" ", in.c_str(), CompressAutoPlace, 0), 1);
    ASSERT_EQ(robot.Seen().size(), 2u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, in + "a.lzh");
    EXPECT_EQ(robot.Seen()[0].text, OverwriteText);
    EXPECT_EQ(robot.Seen()[1].caption, CompressCaption);
    EXPECT_EQ(shownFolder, in);
    EXPECT_EQ(shownName, "a");
    EXPECT_TRUE(LzhHolds(in + "data.lzh", TwoFiles));
    std::string old;
    EXPECT_TRUE(ReadWholeFile(in + "a.lzh", &old));
    EXPECT_EQ(old, "old") << "the refused name is untouched";
}

TEST_F(CompressFilesTest, ExtensionOfTheTypedName) {
    std::string in = MakeSources("in\\", TwoFiles);
    struct Row {
        const char* typed;
        const char* made;
    };
    const Row rows[] = {
        {"data", "data.lzh"},
        {"data.txt", "data.txt.lzh"},
        {"DATA.LZH", "DATA.LZH"},
        {"kept.Lzh", "kept.Lzh"},
    };
    for (const Row& row : rows) {
        DialogRobot robot;
        robot.AnswerEverything([&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, row.typed);
            return IDOK;
        });
        EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), CompressAskName, 0), 1) << row.typed;
        EXPECT_EQ(robot.Seen().size(), 1u) << row.typed << " " << robot.Describe();
        EXPECT_TRUE(FileExists((in + row.made).c_str())) << row.typed;
        DeleteFileA((in + row.made).c_str());
    }
}

// Each path through CompressFiles puts back the format and the 28 bytes of
// archive options, whatever the dialog (standing in for ">>オプション" too)
// changed for this one archive; the place mode chosen on the page stays.
TEST_F(CompressFilesTest, FormatAndArchiveOptionsArePutBackOnEveryPath) {
    std::string in = MakeSources("in\\", TwoFiles);
    std::string archive = MakeLzhArchive(folder, "open.lzh", {{"pkg\\", ""}, {"pkg\\x.txt", "x"}}, {"pkg"});
    ASSERT_FALSE(archive.empty());

    // Changes the options as the detail sheet would and chooses a format (a
    // button greyed for a missing component is enabled for the test).
    auto chooseInDialog = [](HWND dialog, int formatButton) {
        memset(&Settings.ArchiveOptions, 0x5A, sizeof Settings.ArchiveOptions);
        HWND button = GetDlgItem(EmbeddedPage(dialog), formatButton);
        EnableWindow(button, TRUE);
        SendMessageA(button, BM_CLICK, 0, 0);
    };
    struct Row {
        const char* name;
        CompressMode mode;
        int8_t format;
        int result;
        std::function<int(HWND)> answer;
        bool openArchive = false;
        bool existing = false;
    };
    const Row rows[] = {
        {"dialog cancelled", CompressAskName, FormatLzh, 0,
         [&](HWND dialog) {
             chooseInDialog(dialog, IDC_FORMAT_ZIP);
             return IDCANCEL;
         }},
        {"RAR chosen, its component missing", CompressAskName, FormatLzh, 0,
         [&](HWND dialog) {
             if (WindowText(dialog) != CompressCaption) return IDOK;  // The driver's message.
             chooseInDialog(dialog, IDC_FORMAT_RAR);
             return IDOK;
         }},
        {"made through the dialog", CompressAskName, FormatZip, 1,
         [&](HWND dialog) {
             chooseInDialog(dialog, IDC_FORMAT_LZH);
             SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "made");
             return IDOK;
         }},
        {"overwrite refused, then the dialog cancelled", CompressAutoPlace, FormatLzh, 0,
         [&](HWND dialog) {
             if (WindowText(dialog) == CompressCaption) {
                 chooseInDialog(dialog, IDC_FORMAT_CAB);
                 return IDCANCEL;
             }
             memset(&Settings.ArchiveOptions, 0x5A, sizeof Settings.ArchiveOptions);
             return IDNO;
         },
         false, true},
        {"YZ1 refused for re-compression", CompressRecompress, FormatLzh, 0,
         [&](HWND dialog) {
             if (WindowText(dialog) != CompressCaption) return IDOK;  // The refusal.
             chooseInDialog(dialog, IDC_FORMAT_YZ1);
             return IDOK;
         },
         true},
        {"added to the open LZH archive", CompressAskName, FormatZip, 1, [](HWND) { return IDYES; }, true},
    };
    for (const Row& row : rows) {
        if (row.openArchive) Open(archive);
        if (row.existing) WriteWholeFile(in + "a.lzh", "old");
        Settings.BehaviourSettings.CompressFormat = row.format;
        Settings.BehaviourSettings.CompressPlaceMode = 2;
        ArchiveOptionsBlock options;
        memset(&options, 0, sizeof options);
        options.LzhMethod = 4;
        options.RarVolumeSizeBytes = 123456;
        Settings.ArchiveOptions = options;
        DialogRobot robot;
        robot.AnswerEverything(row.answer);
        EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), row.mode, 0), row.result)
            << row.name << " " << robot.Describe();
        EXPECT_FALSE(robot.Seen().empty()) << row.name;
        EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, row.format) << row.name;
        EXPECT_EQ(memcmp(&Settings.ArchiveOptions, &options, sizeof options), 0) << row.name;
        if (row.openArchive) CloseArchive(window, 0);
        DeleteFileA((in + "a.lzh").c_str());
    }
    EXPECT_TRUE(FileExists((in + "made.lzh").c_str()));
}

TEST_F(CompressFilesTest, PlaceModeChosenOnThePageStays) {
    std::string in = MakeSources("in\\", TwoFiles);
    DialogRobot robot;
    robot.Handle([](HWND dialog) {
        SendMessageA(GetDlgItem(EmbeddedPage(dialog), IDC_COMPRESS_PLACE_DESKTOP), BM_CLICK, 0, 0);
        return IDOK;
    });
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), CompressAskName, 0), 1) << robot.Describe();
    EXPECT_EQ(Settings.BehaviourSettings.CompressPlaceMode, 1);
    EXPECT_TRUE(LzhHolds(in + "a.lzh", {{"a.txt", "alpha\r\n"}}));
}

TEST_F(CompressFilesTest, SelfExtractingReplacesThePlainArchiveAndIsOpened) {
    std::string in = MakeSources("in\\", TwoFiles);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    Settings.BehaviourSettings.MakeSelfExtracting = 1;
    DialogRobot robot;
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" \"b.txt\" ", in.c_str(), CompressAutoPlace, 1), 1);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_FALSE(FileExists((in + "a.lzh").c_str()));
    EXPECT_TRUE(FileExists((in + "a.exe").c_str()));
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), in + "a.exe");
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
    EXPECT_EQ(CurrentArchive.EntryCount, 2);
}

TEST_F(CompressFilesTest, AddingPutsTheFilesUnderTheSelectedFolderAndReopens) {
    const FileTree old = {{"pkg\\", ""}, {"pkg\\x.txt", "x"}, {"pkg\\sub\\", ""}, {"pkg\\sub\\y.txt", "yy"}};
    std::string archive = MakeLzhArchive(folder, "data.lzh", old, {"pkg"});
    Open(archive);
    const int before = CurrentArchive.EntryCount;
    ASSERT_TRUE(SelectTreeNode(window, {"----", "pkg", "sub"}));
    std::string in = MakeSources("new\\", {{"c.txt", "new file"}, {"docs\\", ""}, {"docs\\d.txt", "dd"}});
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    EXPECT_EQ(CompressFiles(window, "\"c.txt\" \"docs\\*.*\" ", in.c_str(), CompressAskName, 1), 1);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "質問");
    EXPECT_EQ(robot.Seen()[0].text, "開いている書庫に追加しますか？");
    FileTree expected = old;
    expected["pkg\\sub\\c.txt"] = "new file";
    expected["pkg\\sub\\docs\\"] = "";
    expected["pkg\\sub\\docs\\d.txt"] = "dd";
    EXPECT_TRUE(LzhHolds(archive, expected));
    EXPECT_EQ(CurrentArchive.IsOpen, 1) << "re-opened";
    EXPECT_EQ(std::string(CurrentArchive.ArchivePath), archive);
    EXPECT_EQ(CurrentArchive.EntryCount, before + 3) << "c.txt, docs and docs\\d.txt";
    EXPECT_FALSE(FileExists((in + "c.lzh").c_str())) << "no new archive";
}

// The name the caller set in ArchivePath: no add offer although an archive is
// open, no dialog, the extension left as given.
TEST_F(CompressFilesTest, GivenNameAsksNothing) {
    std::string archive = MakeLzhArchive(folder, "data.lzh", {{"x.txt", "x"}}, {"x.txt"});
    Open(archive);
    std::string in = MakeSources("in\\", TwoFiles);
    char saved[MAX_PATH];
    CopyText(saved, CurrentArchive.ArchivePath);
    std::string given = folder + "given.bin";
    CopyText(CurrentArchive.ArchivePath, given.c_str());
    DialogRobot robot;
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), CompressGivenName, 0), 1);
    CopyText(CurrentArchive.ArchivePath, saved);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    EXPECT_TRUE(LzhHolds(given, {{"a.txt", "alpha\r\n"}}));
    EXPECT_TRUE(LzhHolds(archive, {{"x.txt", "x"}}));
}

TEST_F(CompressFilesTest, AddingRefusedMakesANewArchive) {
    std::string archive = MakeLzhArchive(folder, "data.lzh", {{"x.txt", "x"}}, {"x.txt"});
    Open(archive);
    std::string in = MakeSources("new\\", TwoFiles);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDNO; });
    EXPECT_EQ(CompressFiles(window, "\"b.txt\" ", in.c_str(), CompressAutoPlace, 0), 1);
    EXPECT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_TRUE(LzhHolds(in + "b.lzh", {{"b.txt", TwoFiles.at("b.txt")}}));
    EXPECT_TRUE(LzhHolds(archive, {{"x.txt", "x"}}));
}

// The list is taken whole or refused, never cut: a list of 2048 bytes and
// more is refused here with a message; one that fits goes to the driver whole,
// which refuses it in turn when its command line (switches and archive name
// included) would not fit. Nothing is made in either case.
TEST_F(CompressFilesTest, SourceListIsTakenWholeOrRefused) {
    FileTree sources;
    std::vector<std::string> names;
    for (int i = 0; i < 136; ++i) {
        char name[16];
        FormatText(name, sizeof name, "file%04d.txt", i);
        sources[name] = name;
        names.push_back(name);
    }
    sources["z.tx"] = "z";
    sources["zz.tx"] = "zz";
    names.push_back("z.tx");
    std::string in = MakeSources("in\\", sources);
    Settings.BehaviourSettings.CompressPlaceMode = 2;

    struct Row {
        size_t names;
        const char* last;  // Replaces the last name when given.
        size_t bytes;
        int result;
        const char* caption;
    };
    const Row rows[] = {
        {120, nullptr, 1800, 1, nullptr},
        {137, nullptr, 2047, 0, "警告"},  // The driver's command line is full.
        {137, "zz.tx", 2048, 0, "お詫び"},
    };
    for (const Row& row : rows) {
        std::string list;
        FileTree expected;
        for (size_t i = 0; i < row.names; ++i) {
            std::string name = (i + 1 == row.names && row.last) ? row.last : names[i];
            list += "\"" + name + "\" ";
            expected[name] = sources[name];
        }
        ASSERT_EQ(list.size(), row.bytes);
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(CompressFiles(window, list.c_str(), in.c_str(), CompressAutoPlace, 0), row.result) << row.bytes;
        if (row.result == 1) {
            EXPECT_TRUE(robot.Seen().empty()) << row.bytes << " " << robot.Describe();
            EXPECT_TRUE(LzhHolds(in + "file0000.lzh", expected)) << row.bytes;
            DeleteFileA((in + "file0000.lzh").c_str());
        } else {
            ASSERT_EQ(robot.Seen().size(), 1u) << row.bytes << " " << robot.Describe();
            EXPECT_EQ(robot.Seen()[0].caption, row.caption) << row.bytes;
            EXPECT_FALSE(FileExists((in + "file0000.lzh").c_str())) << row.bytes;
        }
    }
}

TEST_F(CompressFilesTest, ProposedNames) {
    struct Row {
        const char* list;
        const char* proposed;
    };
    const Row rows[] = {
        {"\"a.txt\" \"b.txt\" ", "a"},
        {"\"docs\\*.*\" ", "docs"},
        {"\"archive.tar.gz\" ", "archive.tar"},
        {"\"README\" ", "README"},
        {"\".profile\" ", ".profile"},
        {"\"v1.2\\*.*\" ", "v1.2"},
    };
    for (const Row& row : rows) {
        char proposed[MAX_PATH] = "sentinel";
        EXPECT_TRUE(ProposeArchiveName(row.list, proposed, sizeof proposed)) << row.list;
        EXPECT_STREQ(proposed, row.proposed) << row.list;
    }
    char proposed[MAX_PATH];
    EXPECT_FALSE(ProposeArchiveName("*.*", proposed, sizeof proposed));
    EXPECT_FALSE(ProposeArchiveName("\"unclosed", proposed, sizeof proposed));
}

}  // namespace

namespace {

// A format chosen where no page could grey it (the command line's -t and -s)
// that cannot make archives, or no self-extracting ones, says so.
TEST_F(CompressFilesTest, FormatsThatCannotBeMadeSaySo) {
    std::string in = MakeSources("in\\", TwoFiles);
    Settings.BehaviourSettings.CompressPlaceMode = 2;
    struct Row {
        const char* name;
        int format;
        const char* caption;
        const char* textStart;
    } rows[] = {
        {"RAR without Rar.exe", FormatRar, "超警告", "\"Rar.exe\"\n"},
        {"ARJ is only read", FormatArj, "警告", "この形式の書庫は作成できません"},
    };
    for (const Row& row : rows) {
        Settings.BehaviourSettings.CompressFormat = (int8_t)row.format;
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), CompressAutoPlace, 0), 0) << row.name;
        ASSERT_EQ(robot.Seen().size(), 1u) << row.name << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, row.caption) << row.name;
        EXPECT_EQ(robot.Seen()[0].text.compare(0, strlen(row.textStart), row.textStart), 0)
            << row.name << robot.Describe();
        EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, row.format) << "put back";
    }

    // TAR makes no self-extracting programs: the plain archive is made and the
    // user is told.
    Settings.BehaviourSettings.CompressFormat = FormatTar;
    Settings.BehaviourSettings.MakeSelfExtracting = 1;
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(CompressFiles(window, "\"a.txt\" ", in.c_str(), CompressAutoPlace, 0), 1);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "お知らせ");
    EXPECT_TRUE(FileExists((in + "a.tar").c_str()));
}

}  // namespace
