// Test, re-compression and the self-extracting program of the open archive.
#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <string>

#include "archive/archive_operations.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

const char CompressCaption[] = "圧縮ですね";
const char SfxOverwriteQuestion[] = "作成しようとしてるところに同名のファイルがあります\n上書きしますか？？";

const FileTree Members = {{"a.txt", "alpha\r\n"}, {"pkg\\", ""}, {"pkg\\b.txt", std::string(4000, 'b')}};

std::string DialogText(HWND dialog, int id) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

HWND EmbeddedPage(HWND dialog) { return FindWindowExA(dialog, nullptr, "#32770", nullptr); }

// What the folder browser answers, one folder per question ("" cancels), and
// the initial folders it was opened at.
std::deque<std::string> BrowserAnswers;
std::vector<std::string> BrowserStarts;

int AnswerBrowser(HWND, char* destination, size_t capacity, const char* initialFolder) {
    BrowserStarts.push_back(initialFolder ? initialFolder : "");
    if (BrowserAnswers.empty() || BrowserAnswers.front().empty() || BrowserAnswers.front().size() >= capacity) {
        if (!BrowserAnswers.empty()) BrowserAnswers.pop_front();
        return 0;
    }
    strcpy(destination, BrowserAnswers.front().c_str());
    BrowserAnswers.pop_front();
    return 1;
}

class ArchiveOperationsTest : public CompressSession {
protected:
    void SetUp() override {
        CompressSession::SetUp();
        BrowserAnswers.clear();
        BrowserStarts.clear();
        ChooseSelfExtractingFolder = AnswerBrowser;
        archive = MakeLzhArchive(folder, "data.lzh", Members, {"a.txt", "pkg"});
        Open(archive);
    }
    std::string archive;
};

TEST_F(ArchiveOperationsTest, TestShowsTheLibrarysReport) {
    std::string caption, report;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        caption = WindowText(dialog);
        report = DialogText(dialog, IDC_SHARED_EDIT);
        return IDOK;
    });
    TestArchive(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(caption, "処理結果");
    EXPECT_NE(report.find("tested, no errors"), std::string::npos) << report;

    // An archive a plug-in listed has no test.
    CurrentArchive.FormatId = 12;
    DialogRobot silent;
    TestArchive(window);
    EXPECT_TRUE(silent.Seen().empty()) << silent.Describe();
}

TEST_F(ArchiveOperationsTest, RecompressProposesTheArchivesPlaceAndOpensTheResult) {
    std::string shownFolder, shownName;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        shownFolder = DialogText(dialog, IDC_COMPRESS_FOLDER);
        shownName = DialogText(dialog, IDC_COMPRESS_FILE_NAME);
        SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "again");
        return IDOK;
    });
    EXPECT_EQ(RecompressArchive(window, 1), 1) << robot.Describe();
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, CompressCaption);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownName, "data");
    EXPECT_TRUE(LzhHolds(folder + "again.lzh", Members));
    EXPECT_EQ(CurrentArchive.ArchivePath, folder + "again.lzh") << "opened afterwards";
    EXPECT_FALSE(FileExists(WorkFolder)) << "the WorkFolder is emptied";
}

TEST_F(ArchiveOperationsTest, RecompressRefusesFormatsThatCannotTakeIt) {
    const int refused[] = {IDC_FORMAT_YZ1, IDC_FORMAT_GCA, IDC_FORMAT_NOA, IDC_FORMAT_777};
    for (int button : refused) {
        std::string message;
        DialogRobot robot;
        robot.AnswerEverything([&](HWND dialog) {
            if (WindowText(dialog) != CompressCaption) return IDOK;
            HWND choice = GetDlgItem(EmbeddedPage(dialog), button);
            EnableWindow(choice, TRUE);
            SendMessageA(choice, BM_CLICK, 0, 0);
            SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "again");
            return IDOK;
        });
        EXPECT_EQ(RecompressArchive(window, 0), 0) << button;
        ASSERT_EQ(robot.Seen().size(), 2u) << button << " " << robot.Describe();
        EXPECT_EQ(robot.Seen()[1].caption, "警告") << button;
        EXPECT_EQ(robot.Seen()[1].text, "YZ1&GCA&NOA&777書庫への再圧縮は未対応") << button;
        EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, FormatLzh) << button;
        EXPECT_FALSE(FileExists(WorkFolder)) << button;
        EXPECT_STREQ(CurrentArchive.ArchivePath, archive.c_str()) << button;
    }
}

TEST_F(ArchiveOperationsTest, SelfExtractingProgramInAnotherFolderExtractsItsMembers) {
    std::string out = folder + "out\\";
    MakeFolderPath(out.c_str());
    BrowserAnswers = {out};
    DialogRobot robot;
    MakeSelfExtractingFromArchive(window);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    ASSERT_EQ(BrowserStarts.size(), 1u);
    EXPECT_EQ(BrowserStarts[0], folder) << "the browser starts at the archive's folder";
    std::string program = out + "data.exe";
    ASSERT_TRUE(FileExists(program.c_str()));

    std::string unpacked = folder + "unpacked\\";
    RunningProgram sfx;
    ASSERT_TRUE(StartProgram(program, "-s \"" + unpacked + "\"", &sfx));
    ASSERT_EQ(WaitForSingleObject(sfx.process, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(TreeEquals(unpacked, Members));
}

TEST_F(ArchiveOperationsTest, SelfExtractingOverExistingFileAsksAndNoGoesBackToTheBrowser) {
    std::string out = folder + "out\\", other = folder + "other\\";
    MakeFolderPath(out.c_str());
    MakeFolderPath(other.c_str());
    ASSERT_TRUE(WriteWholeFile(out + "data.exe", "old"));
    BrowserAnswers = {out, other};
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDNO; });
    MakeSelfExtractingFromArchive(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, out + "data.exe");
    EXPECT_EQ(robot.Seen()[0].text, SfxOverwriteQuestion);
    EXPECT_EQ(BrowserStarts.size(), 2u) << "No opens the browser again";
    std::string old;
    EXPECT_TRUE(ReadWholeFile(out + "data.exe", &old));
    EXPECT_EQ(old, "old");
    EXPECT_TRUE(FileExists((other + "data.exe").c_str()));

    // Yes overwrites; a cancelled browser makes nothing.
    BrowserAnswers = {out};
    DialogRobot yes;
    yes.AnswerEverything([](HWND) { return IDYES; });
    MakeSelfExtractingFromArchive(window);
    EXPECT_EQ(yes.Seen().size(), 1u) << yes.Describe();
    EXPECT_TRUE(ReadWholeFile(out + "data.exe", &old));
    EXPECT_EQ(old.substr(0, 2), "MZ");

    DeleteFileA((other + "data.exe").c_str());
    BrowserAnswers = {""};
    DialogRobot none;
    MakeSelfExtractingFromArchive(window);
    EXPECT_TRUE(none.Seen().empty()) << none.Describe();
    EXPECT_FALSE(FileExists((other + "data.exe").c_str()));
}

}  // namespace
