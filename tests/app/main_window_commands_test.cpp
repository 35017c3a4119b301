// The commands of the System and Help menus and of the list's pop-up that
// need no archive operation of their own, driven inside the test program.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "archive/current_archive.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/history_file.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "tests/app/archive_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/import_patch.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

// The shell runs nothing for a help file that is not there: a warning, and
// the window is busy while it shows.
TEST(MainWindowCommands, MissingHelpFileIsReported) {
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("help_missing")), StartupContinues);
    DialogRobot robot;
    int busyWhileShown = -1;
    robot.Handle(
        [&](HWND) {
            busyWhileShown = BusyState;
            return IDOK;
        },
        "警告");
    SendMessageA(pakelo.window(), WM_COMMAND, IDM_HELP, 0);
    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_EQ(robot.Seen()[0].text, "ヘルプファイルが見つかりません");
    EXPECT_EQ(busyWhileShown, BusyCommand);
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowCommands, OpenCommandWarnsAboutAFileThatIsNoArchive) {
    std::string folder = MakeProgramFolder("open_not_archive", {"unlha32.dll"});
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(WriteWholeFile(folder + "notes.lzh", "just some text, no archive"));
    {
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues);
        DialogRobot robot;
        std::string chosen = folder + "notes.lzh";
        robot.Handle(
            [&](HWND dialog) {
                // The file name box of the open dialog (combo 0x47C, edit 0x480 in the old style).
                SetDlgItemTextA(dialog, 0x47C, chosen.c_str());
                SetDlgItemTextA(dialog, 0x480, chosen.c_str());
                return IDOK;
            },
            "開く書庫を選んでくださいっと");
        robot.Answer(IDOK, "警告", "書庫でないか対応してない書庫形式です");
        SendMessageA(pakelo.window(), WM_COMMAND, IDM_OPEN_ARCHIVE, 0);
        EXPECT_EQ(robot.Pending(), 0u);
        EXPECT_FALSE(CurrentArchive.IsOpen);
        EXPECT_EQ(BusyState, 0);
        EXPECT_EQ(pakelo.Close(), 1);
    }
    SetCurrentDirectoryA(saved);
}

// An operation run inside another one (an open after a compress, a drag that
// extracts) hands back the busy state it found, whichever way it ends.
TEST(MainWindowCommands, AnOperationLeavesTheBusyStateItFound) {
    std::string folder = MakeProgramFolder("busy_nested", {"unlha32.dll"});
    ASSERT_TRUE(WriteWholeFile(folder + "notes.lzh", "just some text, no archive"));
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    {
        BusyScope outer(3);
        EXPECT_EQ(OpenArchive(pakelo.window(), (folder + "notes.lzh").c_str()), 0);
        EXPECT_EQ(BusyState, 3) << "the outer state survives the failed open";
    }
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(pakelo.Close(), 1);
}

static bool MenuGreyed(HWND window, int command) {
    return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

TEST(MainWindowCommands, CloseCommandEmptiesTheWindowAndGreysTheArchiveCommands) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("close_command")), StartupContinues);
    HWND window = pakelo.window();
    const std::string archive = std::string(ProgramFolder) + "data.lzh";
    OpenQuietly(window, archive);
    HWND statusBar = GetDlgItem(window, IDC_STATUS_BAR);
    ASSERT_EQ(StatusBarTexts(statusBar).size(), 6u);

    // The second time nothing is open, and nothing changes.
    for (const char* row : {"open archive", "nothing open"}) {
        SendMessageA(window, WM_COMMAND, IDM_CLOSE_ARCHIVE, 0);
        EXPECT_FALSE(CurrentArchive.IsOpen) << row;
        EXPECT_EQ(WindowTextOf(window), "Pakelo") << row;
        EXPECT_TRUE(ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 1).empty()) << row;
        EXPECT_TRUE(TreeViewItems(GetDlgItem(window, IDC_TREE_VIEW)).empty()) << row;
        EXPECT_EQ(StatusBarTexts(statusBar), std::vector<std::string>{""}) << row << ": one empty part";
        for (int command : {IDM_CLOSE_ARCHIVE, IDM_EXTRACT_ALL, IDM_MAKE_SFX, IDM_RECOMPRESS, IDM_TEST_ARCHIVE}) {
            EXPECT_TRUE(MenuGreyed(window, command)) << row << " menu " << command;
            EXPECT_FALSE(SendMessageA(GetDlgItem(window, IDC_TOOLBAR), TB_ISBUTTONENABLED, command, 0))
                << row << " button " << command;
        }
        EXPECT_STREQ(HistoryList[0], archive.c_str()) << row << ": the history keeps the archive";
    }
    EXPECT_EQ(pakelo.Close(), 1);
}

// What the program asks of the shell, recorded instead of carried out: the
// home page would start a browser.
struct ShellRequest {
    HWND owner;
    bool defaultVerb;
    std::string file;
    bool noParameters;
    int show;
};
static std::vector<ShellRequest> ShellRequests;
static INT_PTR ShellAnswer = 0;

// When set, the answers for the requests in turn (else ShellAnswer).
static std::vector<INT_PTR> HelpAnswers;

static HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR,
                                           INT show) {
    ShellRequests.push_back({owner, verb == nullptr, file ? file : "", parameters == nullptr, show});
    size_t index = ShellRequests.size() - 1;
    return (HINSTANCE)(index < HelpAnswers.size() ? HelpAnswers[index] : ShellAnswer);
}

// F1 (through the key table's accelerator) opens Pakelo.hlp when the system
// can show it, else the HTML manual the build puts beside Pakelo.exe.
TEST(MainWindowCommands, F1OpensTheManualWhenThereIsNoHelpFile) {
    ImportPatch patch("shell32.dll", "ShellExecuteA", (void*)RecordShellExecute);
    ASSERT_TRUE(patch.applied());
    const struct {
        const char* name;
        bool helpFile;
        std::vector<INT_PTR> answers;  // The shell's answer to each request in turn.
        std::vector<std::string> expected;
    } rows[] = {
        {"manual only", false, {42}, {"Pakelo.html"}},
        {"help file the system shows", true, {42}, {"Pakelo.hlp"}},
        {"help file without a viewer", true, {SE_ERR_NOASSOC, 42}, {"Pakelo.hlp", "Pakelo.html"}},
    };
    for (const auto& row : rows) {
        std::string folder = MakeProgramFolder(std::string("help_manual_") + (row.helpFile ? "hlp" : "html"),
                                               {"Pakelo.html"});
        ASSERT_TRUE(GetFileAttributesA((folder + "Pakelo.html").c_str()) != INVALID_FILE_ATTRIBUTES)
            << "the build installs the manual beside Pakelo.exe";
        if (row.helpFile) {
            ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.hlp", "help"));
        }
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder), StartupContinues) << row.name;
        HWND window = pakelo.window();
        DialogRobot robot;  // No message may come.
        ShellRequests.clear();
        HelpAnswers = row.answers;
        MSG key = {window, WM_KEYDOWN, VK_F1, 0x003B0001};
        ASSERT_TRUE(TranslateAcceleratorA(window, KeyAccelerators, &key)) << row.name;
        WaitFor([&] { return ShellRequests.size() >= row.expected.size(); }, 5000);
        PumpMessages();  // Nothing more is asked for than that.
        ASSERT_EQ(ShellRequests.size(), row.expected.size()) << row.name;
        for (size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_EQ(ShellRequests[i].file, folder + row.expected[i]) << row.name;
            EXPECT_TRUE(ShellRequests[i].defaultVerb) << row.name;
            EXPECT_EQ(ShellRequests[i].owner, window) << row.name;
        }
        HelpAnswers.clear();
        EXPECT_EQ(pakelo.Close(), 1) << row.name;
    }
}

TEST(MainWindowCommands, HomePageCommandAsksTheShellToOpenTheAddress) {
    ImportPatch patch("shell32.dll", "ShellExecuteA", (void*)RecordShellExecute);
    ASSERT_TRUE(patch.applied());
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(MakeScratchFolder("home_page")), StartupContinues);
    HWND window = pakelo.window();
    ASSERT_EQ(std::string(HomePageAddress).rfind("https://", 0), 0u) << HomePageAddress;
    // A shell that cannot open it (no browser) gets no message: the robot fails
    // the test on any dialog.
    const struct {
        const char* name;
        INT_PTR answer;
    } rows[] = {{"shell opens it", 42}, {"shell fails", SE_ERR_NOASSOC}};
    for (const auto& row : rows) {
        DialogRobot robot;
        ShellRequests.clear();
        ShellAnswer = row.answer;
        SendMessageA(window, WM_COMMAND, IDM_HOME_PAGE, 0);
        ASSERT_EQ(ShellRequests.size(), 1u) << row.name;
        const ShellRequest& request = ShellRequests[0];
        EXPECT_EQ(request.file, HomePageAddress) << row.name;
        EXPECT_TRUE(request.defaultVerb) << row.name;
        EXPECT_TRUE(request.noParameters) << row.name;
        EXPECT_EQ(request.show, SW_SHOWNORMAL) << row.name;
        EXPECT_EQ(request.owner, window) << row.name;
        EXPECT_TRUE(robot.Seen().empty()) << row.name;
    }
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(MainWindowCommands, SelectAllSelectsEveryRowOnlyWhileTheListHasTheFocus) {
    KeepCurrentFolder keep;
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(FolderWithArchive("select_all")), StartupContinues);
    HWND window = pakelo.window();
    OpenQuietly(window, std::string(ProgramFolder) + "data.lzh");
    HWND list = GetDlgItem(window, IDC_LIST_VIEW);
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    const struct {
        const char* name;
        int focus;
        int selected;
    } rows[] = {{"tree has the focus", IDC_TREE_VIEW, 0}, {"list has the focus", IDC_LIST_VIEW, 3}};
    for (const auto& row : rows) {
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        SetFocus(GetDlgItem(window, row.focus));
        ASSERT_EQ(GetFocus(), GetDlgItem(window, row.focus)) << row.name;
        SendMessageA(window, WM_COMMAND, IDM_SELECT_ALL, 0);
        EXPECT_EQ(ListView_GetSelectedCount(list), (UINT)row.selected) << row.name;
    }
    EXPECT_EQ(pakelo.Close(), 1);
}
