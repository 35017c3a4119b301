// Deleting members: one question for the selection, LZH through the library's
// own delete, the other formats by rebuilding the archive, the refusals, and
// the safe replacement of the archive by the rebuilt one.
//
// ZIP archives made by Info-ZIP are rebuilt through the bundled ZIP libraries
// and checked with Info-ZIP afterwards. The other rebuilt formats have no
// writing library here, so their path also runs for a CAB archive whose driver
// slot holds an LZH driver: the archive data.cab is an LZH file, listed,
// extracted and rebuilt by unlha32.dll, while the program takes the path of
// every format that is not LZH.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <set>
#include <string>

#include "archive/archive_operations.h"
#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "drivers/driver_classes.h"
#include "drivers/formats.h"
#include "settings/settings.h"
#include "tests/archive/compress_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

std::string DeleteQuestion(int count) {
    return "選択した" + std::to_string(count) + "個のファイルを書庫から削除しますか";
}

const FileTree Members = {{"a.txt", "alpha\r\n"},          {"b.txt", std::string(3000, 'b')},
                          {"c.txt", "gamma"},              {"pkg\\", ""},
                          {"pkg\\d.txt", "delta delta"},   {"pkg\\e.txt", std::string(700, 'e')}};

FileTree Without(FileTree tree, const std::set<std::string>& gone) {
    for (const std::string& name : gone) tree.erase(name);
    return tree;
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

// Files of the folder whose names begin with the prefix.
int FilesStartingWith(const std::string& folder, const std::string& prefix) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// Opens the file the way an editor that keeps it open would: others may read
// it, nobody may delete or replace it.
HANDLE HoldOpen(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The members of a ZIP archive as Info-ZIP tests and extracts them, compared
// with `expected`.
::testing::AssertionResult ZipHolds(const std::string& archive, const FileTree& expected) {
    static int run = 0;
    std::string out = MakeScratchFolder("unzip_out_" + std::to_string(++run));
    if (RunUnixCommand("unzip -tqq '" + UnixPath(archive) + "' >/dev/null 2>&1") != 0)
        return ::testing::AssertionFailure() << "unzip -t fails for " << archive;
    if (RunUnixCommand("unzip -qq '" + UnixPath(archive) + "' -d '" + UnixPath(out) + "' </dev/null") != 0)
        return ::testing::AssertionFailure() << "unzip cannot extract " << archive;
    return TreeEquals(out, expected);
}

// The member names Info-ZIP lists, one per line.
std::string ZipNames(const std::string& archive) {
    static int run = 0;
    std::string listing = MakeScratchFolder("unzip_names_" + std::to_string(++run)) + "names.txt";
    RunUnixCommand("unzip -Z1 '" + UnixPath(archive) + "' | sort > '" + UnixPath(listing) + "'");
    return FileBytes(listing);
}

class DeleteMembersTest : public CompressSession {
protected:
    // The archive of Members, packed by jlha, under the given name.
    std::string MakeArchive(const std::string& name) {
        return MakeLzhArchive(folder, name, Members, {"a.txt", "b.txt", "c.txt", "pkg"});
    }

    // Selects the list rows of these member names (folder column + name).
    void Select(const std::set<std::string>& names) {
        HWND list = ArchiveListView(window);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        int selected = 0;
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            char folderText[MAX_PATH] = "", name[MAX_PATH] = "";
            ListView_GetItemText(list, row, 6, folderText, sizeof folderText);
            ListView_GetItemText(list, row, 0, name, sizeof name);
            std::string member = std::string(folderText) + name;
            for (char& c : member)
                if (c == '/') c = '\\';
            if (names.count(member)) {
                ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
                ++selected;
            }
        }
        ASSERT_EQ(selected, (int)names.size());
    }

    // The archive of Members, packed by Info-ZIP (with the folder entry pkg/).
    std::string MakeZipArchive(const std::string& name) {
        std::string source = folder + "zip_src\\";
        CreateDirectoryA(source.c_str(), nullptr);
        if (!WriteTree(source, Members)) return "";
        std::string archive = folder + name;
        if (RunUnixCommand("cd '" + UnixPath(source) + "' && zip -q -r '" + UnixPath(archive) +
                           "' a.txt b.txt c.txt pkg") != 0)
            return "";
        return archive;
    }

    // The CAB slot of the driver table reads and writes LZH.
    void CabSlotSpeaksLzh() {
        delete DriverTable[FormatCab];
        DriverTable[FormatCab] = new LzhDriver(window);
    }
};

TEST_F(DeleteMembersTest, LzhDeletesExactlyTheSelectedMembersThroughItsLibrary) {
    std::string archive = MakeArchive("data.lzh");
    Open(archive);
    Select({"b.txt", "pkg\\d.txt"});
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    DeleteSelectedMembers(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "質問");
    EXPECT_EQ(robot.Seen()[0].text, DeleteQuestion(2));
    EXPECT_TRUE(LzhHolds(archive, Without(Members, {"b.txt", "pkg\\d.txt"})));
    EXPECT_EQ(CurrentArchive.IsOpen, 1) << "the archive is shown again";
    EXPECT_STREQ(CurrentArchive.ArchivePath, archive.c_str());
    EXPECT_EQ(ListView_GetItemCount(ArchiveListView(window)), 3);
}

TEST_F(DeleteMembersTest, RebuildAsksOnceForTheSelectionAndDropsItAll) {
    CabSlotSpeaksLzh();
    std::string archive = MakeArchive("data.cab");
    Open(archive);
    ASSERT_EQ(CurrentArchive.FormatId, FormatCab);
    Settings.BehaviourSettings.CompressFormat = FormatLzh;
    Settings.BehaviourSettings.MakeSelfExtracting = 1;
    Select({"b.txt", "pkg\\d.txt", "c.txt"});
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    DeleteSelectedMembers(window);

    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "質問");
    EXPECT_EQ(robot.Seen()[0].text, DeleteQuestion(3));
    EXPECT_TRUE(LzhHolds(archive, Without(Members, {"b.txt", "c.txt", "pkg\\d.txt"})));
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
    EXPECT_EQ(CurrentArchive.FormatId, FormatCab);
    EXPECT_EQ(ListView_GetItemCount(ArchiveListView(window)), 2);
    EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, FormatLzh) << "put back";
    EXPECT_EQ(Settings.BehaviourSettings.MakeSelfExtracting, 1) << "put back";
    EXPECT_FALSE(FileExists(WorkFolder)) << "the WorkFolder is emptied";
    EXPECT_EQ(FilesStartingWith(folder, "pkl"), 0) << "no copy left beside the archive";
}

TEST_F(DeleteMembersTest, ZipRebuildDropsTheConfirmedMembersAndShowsTheArchiveAgain) {
    ASSERT_TRUE(ComponentPresent(ComponentZip32));
    Settings.ArchiveOptions.ZipLevel = 6;
    Settings.BehaviourSettings.CompressFormat = FormatLzh;
    std::string archive = MakeZipArchive("data.zip");
    Open(archive);
    ASSERT_EQ(CurrentArchive.FormatId, FormatZip);
    const int rowsBefore = ListView_GetItemCount(ArchiveListView(window));
    Select({"b.txt", "pkg\\d.txt"});
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    DeleteSelectedMembers(window);

    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].text, DeleteQuestion(2));
    EXPECT_TRUE(ZipHolds(archive, Without(Members, {"b.txt", "pkg\\d.txt"})));
    EXPECT_EQ(ZipNames(archive), "a.txt\nc.txt\npkg/\npkg/e.txt\n");
    EXPECT_EQ(CurrentArchive.IsOpen, 1) << "the archive is shown again";
    EXPECT_EQ(CurrentArchive.FormatId, FormatZip);
    EXPECT_EQ(ListView_GetItemCount(ArchiveListView(window)), rowsBefore - 2);
    EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, FormatLzh) << "put back";
    EXPECT_FALSE(FileExists(WorkFolder)) << "the WorkFolder is emptied";
    EXPECT_EQ(FilesStartingWith(folder, "pkl"), 0) << "no copy left beside the archive";
}

// Failures that keep the old archive: the ZIP libraries cannot be loaded, or
// another program holds the archive open so that the rebuilt one cannot take
// its place.
TEST_F(DeleteMembersTest, ZipRebuildFailureKeepsTheOldArchive) {
    struct Row {
        const char* name;
        bool librariesGone;
        const char* caption;  // Of the message.
        const char* text;     // A part of it.
    };
    const Row rows[] = {
        {"ZIP libraries gone", true, "超警告", "unzip32.dll"},
        {"archive held open by another program", false, "警告", "元の書庫はそのまま残っています"},
    };
    for (const Row& row : rows) {
        std::string archive = MakeZipArchive(std::string("keep_") + (row.librariesGone ? "lib" : "held") + ".zip");
        Open(archive);
        const std::string before = FileBytes(archive);
        ASSERT_FALSE(before.empty()) << row.name;
        // Held for reading only: the members can still be extracted.
        HANDLE holder = row.librariesGone ? INVALID_HANDLE_VALUE : HoldOpen(archive);
        if (row.librariesGone) SetDllDirectoryA(nullptr);
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return IDOK; });
        EXPECT_EQ(DeleteFromArchive(window, "\"a.txt\" "), 0) << row.name;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        SetDllDirectoryA(BuildBinFolder().c_str());
        ASSERT_GE(robot.Seen().size(), 1u) << row.name << " " << robot.Describe();
        EXPECT_EQ(robot.Seen().back().caption, row.caption) << row.name;
        EXPECT_NE(robot.Seen().back().text.find(row.text), std::string::npos)
            << row.name << " " << robot.Describe();
        EXPECT_EQ(FileBytes(archive), before) << row.name;
        EXPECT_TRUE(ZipHolds(archive, Members)) << row.name;
        EXPECT_EQ(FilesStartingWith(folder, "pkl"), 0) << row.name;
        EXPECT_FALSE(FileExists(WorkFolder)) << row.name;
    }
}

// No to the question leaves every archive as it was, in each way of deleting.
TEST_F(DeleteMembersTest, NoDeletesNothingInEveryFormat) {
    struct Row {
        const char* name;
        bool zip;
        bool cabSlot;
    };
    const Row rows[] = {{"LZH", false, false}, {"CAB rebuild", false, true}, {"ZIP rebuild", true, false}};
    for (const Row& row : rows) {
        if (row.cabSlot) CabSlotSpeaksLzh();
        std::string archive = row.zip ? MakeZipArchive("no.zip") : MakeArchive(row.cabSlot ? "no.cab" : "no.lzh");
        Open(archive);
        const std::string before = FileBytes(archive);
        Select({"a.txt", "pkg\\e.txt"});
        DialogRobot robot;
        robot.AnswerEverything([](HWND) { return IDNO; });
        DeleteSelectedMembers(window);
        ASSERT_EQ(robot.Seen().size(), 1u) << row.name << " " << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].text, DeleteQuestion(2)) << row.name;
        EXPECT_EQ(FileBytes(archive), before) << row.name;
        EXPECT_FALSE(FileExists(WorkFolder)) << row.name << ": nothing was even extracted";
    }
}

// The rebuilt archive cannot be put in place (another program holds the
// archive open): the old archive stays whole, the user is told, and the views
// are not re-opened as if something had changed.
TEST_F(DeleteMembersTest, RebuildKeepsTheOldArchiveWhenItCannotBeReplaced) {
    CabSlotSpeaksLzh();
    std::string archive = MakeArchive("data.cab");
    Open(archive);
    std::string before = FileBytes(archive);
    ASSERT_FALSE(before.empty());
    HANDLE holder = HoldOpen(archive);
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDOK; });
    EXPECT_EQ(DeleteFromArchive(window, "\"a.txt\" "), 0);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "警告");
    EXPECT_NE(robot.Seen()[0].text.find("元の書庫はそのまま残っています"), std::string::npos);
    EXPECT_EQ(FileBytes(archive), before);
    EXPECT_EQ(FilesStartingWith(folder, "pkl"), 0);
    EXPECT_FALSE(FileExists(WorkFolder));
}

TEST_F(DeleteMembersTest, Refusals) {
    std::string archive = MakeArchive("data.lzh");
    Open(archive);
    std::string before = FileBytes(archive);
    const char* formatMessage = "YZ1&GCA&NOA&777書庫のファイル削除は未対応";
    const char* sfxMessage = "自己解凍書庫のファイル削除は現在未対応です";
    struct Row {
        const char* name;
        int format;
        bool selfExtracting;
        ComponentId missing;  // ComponentCount: none made missing.
        const char* caption;  // nullptr: silence.
        const char* message;
    };
    const Row rows[] = {
        {"ISH", FormatIsh, false, ComponentCount, nullptr, nullptr},
        {"ACE", FormatAce, false, ComponentCount, nullptr, nullptr},
        {"YZ1", FormatYz1, false, ComponentCount, "警告", formatMessage},
        {"GCA", FormatGca, false, ComponentCount, "警告", formatMessage},
        {"NOA", FormatNoa, false, ComponentCount, "警告", formatMessage},
        {"777", Format777, false, ComponentCount, "警告", formatMessage},
        {"ZIP without zip32.dll and Izip32j.dll", FormatZip, false, ComponentZip32, nullptr, nullptr},
        {"RAR without Rar.exe", FormatRar, false, ComponentRarExe, nullptr, nullptr},
        {"ZIP without Zip32j.dll", FormatZip, false, ComponentZip32j, nullptr, nullptr},
        {"ARJ, which nothing writes", FormatArj, false, ComponentCount, nullptr, nullptr},
        {"self-extracting CAB", FormatCab, true, ComponentCount, "お詫び", sfxMessage},
        {"self-extracting TAR", FormatTar, true, ComponentCount, "お詫び", sfxMessage},
    };
    const ComponentStatusRecord savedStatus = ComponentStatus;
    for (const Row& row : rows) {
        CurrentArchive.FormatId = (int8_t)row.format;
        CurrentArchive.IsSelfExtracting = row.selfExtracting ? 1 : 0;
        if (row.missing != ComponentCount) MarkComponentAbsent(row.missing);
        // Zip32j.dll makes ZIP archives with either of its two helpers.
        if (row.missing == ComponentZip32) MarkComponentAbsent(ComponentIzip32j);
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(DeleteFromArchive(window, "\"a.txt\" "), 0) << row.name;
        ComponentStatus = savedStatus;
        if (row.caption) {
            ASSERT_EQ(robot.Seen().size(), 1u) << row.name << " " << robot.Describe();
            EXPECT_EQ(robot.Seen()[0].caption, row.caption) << row.name;
            EXPECT_EQ(robot.Seen()[0].text, row.message) << row.name;
        } else {
            EXPECT_TRUE(robot.Seen().empty()) << row.name << " " << robot.Describe();
        }
        EXPECT_EQ(FileBytes(archive), before) << row.name;
    }
}

// A self-extracting LZH program goes to the LZH library like any LZH archive.
TEST_F(DeleteMembersTest, SelfExtractingLzhGoesToTheLibrary) {
    std::string archive = MakeArchive("data.lzh");
    Open(archive);
    char out[MAX_PATH];
    strcpy(out, folder.c_str());
    ASSERT_EQ(DriverTable[FormatLzh]->MakeSfx(archive.c_str(), out), 0);
    std::string program = folder + "data.exe";
    ASSERT_TRUE(FileExists(program.c_str()));
    Open(program);
    ASSERT_EQ(CurrentArchive.IsSelfExtracting, 1);
    ASSERT_EQ(CurrentArchive.FormatId, FormatLzh);
    Select({"c.txt"});
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDYES; });
    DeleteSelectedMembers(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].text, DeleteQuestion(1));
    EXPECT_EQ(CurrentArchive.IsOpen, 1);
    EXPECT_EQ(ListView_GetItemCount(ArchiveListView(window)), 4);
}

TEST_F(DeleteMembersTest, ReplaceArchiveFile) {
    std::string archive = folder + "old.cab";
    std::string rebuilt = folder + "tmp\\new.cab";
    struct Row {
        const char* name;
        bool makeReplacement;
        bool locked;
        bool replaced;
    };
    const Row rows[] = {
        {"replaced", true, false, true},
        {"replacement missing", false, false, false},
        {"archive held open by another program", true, true, false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteWholeFile(archive, "old archive")) << row.name;
        DeleteFileA(rebuilt.c_str());
        if (row.makeReplacement) {
            ASSERT_TRUE(WriteWholeFile(rebuilt, "new archive")) << row.name;
        }
        HANDLE holder = row.locked ? HoldOpen(archive) : INVALID_HANDLE_VALUE;
        EXPECT_EQ(ReplaceArchiveFile(archive.c_str(), rebuilt.c_str()), row.replaced) << row.name;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(FileBytes(archive), row.replaced ? "new archive" : "old archive") << row.name;
        EXPECT_EQ(FilesStartingWith(folder, "pkl"), 0) << row.name;
    }
}

}  // namespace
