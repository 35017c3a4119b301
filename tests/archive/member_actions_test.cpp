// Opening, trial-running and sending the selected members: what is extracted
// into the WorkFolder first, exactly which file the shell is asked to start,
// the warning for a member that cannot be started, and the copies a "送る"
// target receives.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/send_to_menu.h"
#include "archive/current_archive.h"
#include "archive/member_actions.h"
#include "archive/member_paths.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/archive_views_test_window.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/shell_links.h"
#include "tests/support/test_paths.h"

namespace {

const char CannotStartText[] =
    "指定されたファイルは関連付けられてない可能性があります\nもしくは何らかの原因で起動できません";

// What the shell was asked to open, with the current folder at that moment.
struct ShellOpen {
    std::string file;
    std::string parameters;
    std::string currentFolder;
};
std::vector<ShellOpen> opened;
std::vector<INT_PTR> openResults;  // Answers in order; 42 (started) when used up.
bool programFound = false;
std::string foundProgram;

INT_PTR RecordOpen(HWND, const char* file, const char* parameters) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    opened.push_back({file, parameters ? parameters : "", folder});
    if (openResults.empty()) return 42;
    INT_PTR result = openResults.front();
    openResults.erase(openResults.begin());
    return result;
}

int AnswerProgram(const char*, char* program) {
    CopyText(program, MAX_PATH, foundProgram.c_str());
    return programFound ? 1 : 0;
}

class MemberActions : public ExtractSession {
protected:
    void SetUp() override {
        ExtractSession::SetUp();
        saved = MemberShell;
        MemberShell = {RecordOpen, AnswerProgram};
        opened.clear();
        openResults.clear();
        programFound = false;
        foundProgram.clear();
        SendToTargets.count = 0;
    }
    void TearDown() override {
        MemberShell = saved;
        SendToTargets.count = 0;
        SetCurrentDirectoryA(TestProgramFolder().c_str());
        ExtractSession::TearDown();
    }
    // Selects exactly the rows whose folder and name columns join to one of `names`.
    void Select(const std::set<std::string>& names) {
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        size_t selected = 0;
        for (int row = 0; row < ListRowCount(window); ++row) {
            bool wanted = names.count(ListCell(window, row, 6) + ListCell(window, row, 0)) > 0;
            ListView_SetItemState(list, row, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
            selected += wanted;
        }
        ASSERT_EQ(selected, names.size()) << "rows to select";
    }
    std::string Work() const { return WorkFolder; }
    void EmptyWorkFolder() {
        DeleteTree(WorkFolder);
        CreateDirectoryA(WorkFolder, nullptr);
    }

    MemberShellCalls saved;
};

const FileTree Members = {
    {"a.txt", "alpha"},
    {"b.txt", "bravo"},
    {"doc\\", ""},
    {"doc\\readme.txt", "read me"},
    {"setup.exe", "MZ setup"},
    {"setup.dat", "companion"},
};

// The command and the double click choose the action; the setting itself
// stays as it was.
TEST_F(MemberActions, OpenExtractsTheSelectionTrialRunTheWholeArchive) {
    Open(MakeLzhArchive(folder, "data.lzh", Members, {"a.txt", "b.txt", "doc", "setup.exe", "setup.dat"}));
    const FileTree selection = {{"doc\\", ""}, {"doc\\readme.txt", "read me"}, {"setup.exe", "MZ setup"}};
    struct Case {
        const char* name;
        int command;            // A menu command, or 0 for the double click.
        int doubleClickAction;  // The setting during the case.
        const FileTree* extracted;
    };
    const Case cases[] = {
        {"40034 開く", IDM_OPEN_MEMBERS, 2, &selection},
        {"40115 試験実行", IDM_TRIAL_RUN, 0, &Members},
        {"double click, DoubleClickAction 0", 0, 0, &selection},
        {"double click, DoubleClickAction 2", 0, 2, &Members},
    };
    for (const Case& c : cases) {
        EmptyWorkFolder();
        opened.clear();
        Settings.BehaviourSettings.DoubleClickAction = (uint8_t)c.doubleClickAction;
        Select({"doc/readme.txt", "setup.exe"});
        DialogRobot robot;
        if (c.command)
            RunMenuCommand(window, c.command);
        else
            RunDoubleClickAction(window);
        EXPECT_TRUE(robot.Seen().empty()) << c.name << ": " << robot.Describe();
        EXPECT_TRUE(TreeEquals(Work(), *c.extracted)) << c.name;
        std::vector<std::string> files, folders;
        for (const ShellOpen& call : opened) {
            files.push_back(call.file);
            folders.push_back(call.currentFolder + "\\");
            EXPECT_EQ(call.parameters, "") << c.name;
        }
        // In row order: the list keeps the archive's order, doc/readme.txt first.
        EXPECT_EQ(files, (std::vector<std::string>{Work() + "doc\\readme.txt", Work() + "setup.exe"})) << c.name;
        EXPECT_EQ(folders, (std::vector<std::string>{Work() + "doc\\", Work()})) << c.name;
        EXPECT_EQ(Settings.BehaviourSettings.DoubleClickAction, c.doubleClickAction) << c.name;
        EXPECT_EQ(BusyState, 0) << c.name;
    }
}

TEST_F(MemberActions, AMemberThatCannotBeStartedIsWarnedAboutOnce) {
    Open(MakeLzhArchive(folder, "data.lzh", Members, {"a.txt", "b.txt"}));
    struct Case {
        const char* name;
        std::vector<INT_PTR> results;  // The shell's answers, in order.
        bool programFound;
        size_t calls;
        bool warned;
    };
    const Case cases[] = {
        {"opened by the shell", {42}, false, 1, false},
        {"no association", {31}, false, 1, true},
        {"the associated program opens it", {31, 42}, true, 2, false},
        {"the associated program fails too", {2, 2}, true, 2, true},
    };
    for (const Case& c : cases) {
        Select({"a.txt"});
        opened.clear();
        openResults = c.results;
        programFound = c.programFound;
        foundProgram = "C:\\tools\\viewer.exe";
        DialogRobot robot;
        robot.AnswerEverything();
        RunMenuCommand(window, IDM_OPEN_MEMBERS);
        ASSERT_EQ(opened.size(), c.calls) << c.name;
        EXPECT_EQ(opened[0].file, Work() + "a.txt") << c.name;
        if (c.calls == 2) {
            EXPECT_EQ(opened[1].file, foundProgram) << c.name;
            EXPECT_EQ(opened[1].parameters, "\"" + Work() + "a.txt\"") << c.name;
        }
        ASSERT_EQ(robot.Seen().size(), c.warned ? 1u : 0u) << c.name << ": " << robot.Describe();
        if (c.warned) {
            EXPECT_EQ(robot.Seen()[0].caption, "警告") << c.name;
            EXPECT_EQ(robot.Seen()[0].text, CannotStartText) << c.name;
        }
    }
    // Two members that both fail: one warning each, and the second is still tried.
    Select({"a.txt", "b.txt"});
    opened.clear();
    openResults = {31, 31};
    programFound = false;
    DialogRobot robot;
    robot.AnswerEverything();
    RunMenuCommand(window, IDM_OPEN_MEMBERS);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(robot.Seen().size(), 2u) << robot.Describe();
}

// Names that the file system would read as another file: the shell is never
// asked to start anything for them, the user gets the warning instead.
TEST_F(MemberActions, OnlyTheFileExtractedUnderExactlyTheShownNameIsStarted) {
    // Windows would strip the trailing blank and point of these names, so the
    // files are made on the Linux side.
    // The scratch folder's cleaning cannot remove such names: they are made
    // and removed on that side too.
    std::string source = UnixPath(folder) + "/hostile";
    std::string command = "rm -rf '" + source + "' && mkdir '" + source + "' && cd '" + source +
                          "' && printf a > readme && printf MZ > readme.exe && "
                          "printf b > 'a.txt ' && printf c > a.txt && printf d > note. && "
                          "jlha a '" + UnixPath(folder + "data.lzh") + "' readme readme.exe 'a.txt ' a.txt note. "
                          ">/dev/null 2>&1";
    ASSERT_EQ(RunUnixCommand(command), 0);
    Open(folder + "data.lzh");
    struct RemoveSources {
        std::string folder;
        ~RemoveSources() { RunUnixCommand("rm -rf '" + folder + "'"); }
    } removeSources{source};
    for (const char* name : {"readme", "a.txt ", "note."}) {
        Select({name});
        opened.clear();
        DialogRobot robot;
        robot.AnswerEverything();
        RunMenuCommand(window, IDM_TRIAL_RUN);
        EXPECT_TRUE(opened.empty()) << "'" << name << "' started " << (opened.empty() ? "" : opened[0].file);
        // A library that had to give a member another name says so first, in
        // the warning with its report.
        ASSERT_GE(robot.Seen().size(), 1u) << "'" << name << "': " << robot.Describe();
        ASSERT_LE(robot.Seen().size(), 2u) << "'" << name << "': " << robot.Describe();
        if (robot.Seen().size() == 2) {
            EXPECT_EQ(robot.Seen()[0].caption, "警告") << name;
        }
        EXPECT_EQ(robot.Seen().back().text, CannotStartText) << name;
    }
}

TEST_F(MemberActions, ExtractedPathsStayInsideTheWorkFolder) {
    struct Case {
        const char* folderColumn;
        const char* nameColumn;
        const char* expected;  // Relative to the WorkFolder; nullptr when refused.
    };
    const Case cases[] = {
        {"", "a.txt", "a.txt"},
        {"/", "a.txt", "a.txt"},
        {"doc/sub/", "a.txt", "doc\\sub\\a.txt"},
        {"/doc\\", "a.txt", "doc\\a.txt"},
        {"\x95\x5c/", "a.txt", "\x95\x5c\\a.txt"},  // 表: its second byte is no separator.
        {"../", "a.txt", nullptr},
        {"doc/../../", "a.txt", nullptr},
        {"./", "a.txt", nullptr},
        {"doc//", "a.txt", nullptr},
        {"//server/share/", "a.txt", nullptr},
        {"C:/", "a.txt", nullptr},
        {"", "a.txt:evil.exe", nullptr},
        {"", "a.txt ", nullptr},
        {"doc./", "a.txt", nullptr},
        {"", "CON", nullptr},
        {"", "nul.txt", nullptr},
        {"lpt1/", "a.txt", nullptr},
        {"", "a?.txt", nullptr},
        {"", "a\x01.txt", nullptr},
        {"", "", nullptr},
        {"doc/", "x/y.txt", nullptr},
        {"", "..", nullptr},
    };
    CopyText(WorkFolder, "C:\\pakelo\\tmp\\");
    for (const Case& c : cases) {
        char path[MAX_PATH];
        memset(path, '#', sizeof path);
        bool built = MemberWorkPath(c.folderColumn, c.nameColumn, path, sizeof path);
        std::string row = std::string("'") + c.folderColumn + "' + '" + c.nameColumn + "'";
        EXPECT_EQ(built, c.expected != nullptr) << row;
        EXPECT_EQ(std::string(path), c.expected ? std::string(WorkFolder) + c.expected : "") << row;
    }
    // A path longer than a path may be is refused, not cut.
    std::string longName(300, 'x');
    char path[MAX_PATH];
    EXPECT_FALSE(MemberWorkPath("", (longName + ".txt").c_str(), path, sizeof path));
    EXPECT_FALSE(MemberWorkPath("", "a.txt", path, strlen(WorkFolder) + 5)) << "one byte short";
    EXPECT_TRUE(MemberWorkPath("", "a.txt", path, strlen(WorkFolder) + 6)) << "exact fit";
}

TEST_F(MemberActions, SendingCopiesIntoFoldersAndHandsEachMemberToAProgram) {
    Open(MakeLzhArchive(folder, "data.lzh", Members, {"a.txt", "b.txt", "doc"}));
    std::string sendTo = folder + "SendTo\\";
    ASSERT_TRUE(CreateDirectoryA(sendTo.c_str(), nullptr));
    std::string viaShortcut = folder + "via shortcut\\";
    std::string direct = folder + "direct\\";
    ASSERT_TRUE(CreateDirectoryA(viaShortcut.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(direct.c_str(), nullptr));
    std::string program = folder + "viewer.exe";
    ASSERT_TRUE(WriteWholeFile(program, "MZ"));
    ASSERT_TRUE(MakeShortcut(sendTo + "Folder.lnk", viaShortcut.substr(0, viaShortcut.size() - 1)));
    ASSERT_TRUE(MakeShortcut(sendTo + "Viewer.lnk", program));
    CopyText(SendToTargets.paths[0], (sendTo + "Folder.lnk").c_str());
    CopyText(SendToTargets.paths[1], direct.substr(0, direct.size() - 1).c_str());
    CopyText(SendToTargets.paths[2], (sendTo + "Viewer.lnk").c_str());
    SendToTargets.count = 3;

    const FileTree both = {{"a.txt", "alpha"}, {"readme.txt", "read me"}};
    struct Case {
        const char* name;
        int target;
        std::string copiedInto;  // "" when a program receives the members.
    };
    const Case cases[] = {
        {"shortcut of a folder", 0, viaShortcut},
        {"a folder", 1, direct},
        {"shortcut of a program", 2, ""},
    };
    for (const Case& c : cases) {
        Select({"a.txt", "doc/readme.txt"});
        opened.clear();
        DialogRobot robot;
        RunMenuCommand(window, IDM_SEND_TO_FIRST + c.target);
        EXPECT_TRUE(robot.Seen().empty()) << c.name << ": " << robot.Describe();
        EXPECT_EQ(BusyState, 0) << c.name;
        if (!c.copiedInto.empty()) {
            EXPECT_TRUE(TreeEquals(c.copiedInto, both)) << c.name;
            EXPECT_TRUE(opened.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(opened.size(), 2u) << c.name;
        EXPECT_EQ(opened[0].file, program) << c.name;
        EXPECT_EQ(opened[0].parameters, "\"" + Work() + "a.txt\"") << c.name;
        EXPECT_EQ(opened[1].file, program) << c.name;
        EXPECT_EQ(opened[1].parameters, "\"" + Work() + "doc\\readme.txt\"") << c.name;
    }
}

}  // namespace
