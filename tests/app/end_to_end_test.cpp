// Pakelo.exe started as its own process in a scratch program folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/pakelo/resource_ids.h"
#include "tests/app/expected_menus.h"
#include "tests/app/settings_file_bytes.h"
#include "tests/support/foreign_dialogs.h"
#include "tests/support/menu_dump.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"

static const int Timeout = 20000;

static std::string RectText(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

static int32_t FileRectField(const std::string& bytes, int field) {
    if (bytes.size() < SettingsFileRectOffset + 16) return -1;
    int32_t value;
    memcpy(&value, bytes.data() + SettingsFileRectOffset + 4 * field, 4);
    return value;
}

TEST(EndToEnd, FirstStartInAnEmptyFolder) {
    std::string folder = MakeProgramFolder("e2e_first_start");
    ASSERT_EQ(GlobalFindAtomA("tmp\\"), 0);
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);

    DWORD attributes = GetFileAttributesA((folder + "config").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(RectText(window), "0,0 480x300");
    EXPECT_EQ(WindowTextOf(window), "Pakelo");
    EXPECT_NE(GlobalFindAtomA("tmp\\"), 0);
    EXPECT_EQ(ListViewColumnTitles(GetDlgItem(window, IDC_LIST_VIEW)),
              (std::vector<std::string>{"ファイル名", "圧縮前", "圧縮後", "圧縮率", "圧縮形式", "日付/時間",
                                        "ファイルパス", "種類", "番号"}));
    EXPECT_TRUE(ListViewRows(GetDlgItem(window, IDC_LIST_VIEW), 9).empty());

    EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.cfg", &saved));
    EXPECT_EQ(saved.size(), 224u);
    EXPECT_EQ(saved, DefaultSettingsFileBytes());
    EXPECT_EQ(GlobalFindAtomA("tmp\\"), 0) << "the work folder's atom is released";
    EXPECT_EQ(GetFileAttributesA((folder + "tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(EndToEnd, MenuResourcesItemByItem) {
    std::string program = BuildBinFolder() + "Pakelo.exe";
    EXPECT_EQ(DescribeMenuResource(program, IDM_MAIN_MENU), ExpectedMainMenuResource);
    EXPECT_EQ(DescribeMenuResource(program, IDM_CONTEXT_MENUS), ExpectedContextMenuResource);
}

TEST(EndToEnd, SecondStartRefusedInModeZero) {
    std::string folder = MakeProgramFolder("e2e_mode_zero");
    RunningProgram first;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &first));
    HWND window = WaitForProgramWindow(first, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    std::string bytes = DefaultSettingsFileBytes();
    bytes[SettingsFileMultiInstanceOffset] = 0;
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.cfg", bytes));

    RunningProgram second;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &second));
    ForeignDialog refusal;
    ASSERT_TRUE(WaitForForeignDialog(second.processId, Timeout, &refusal));
    EXPECT_EQ(refusal.caption, "お告げ");
    EXPECT_EQ(refusal.text, "複数起動は禁止されています\n(オプションで変更可能)");
    EXPECT_EQ(refusal.owner, window);
    EXPECT_FALSE(FindProgramWindow(second.processId, PakeloWindowClass));
    PressForeignButton(refusal, IDOK);
    EXPECT_EQ(WaitForProgramExit(&second, Timeout), 0);

    EXPECT_TRUE(IsWindowVisible(window)) << "the first instance is untouched";
    EXPECT_EQ(CloseProgramWindow(&first, window, Timeout), 1);
}

TEST(EndToEnd, ModeOneShiftsEachInstanceAndTakesTheNextWorkFolder) {
    std::string folder = MakeProgramFolder("e2e_mode_one");
    const char* atoms[3] = {"tmp\\", "tmp~0\\", "tmp~1\\"};
    for (const char* atom : atoms) ASSERT_EQ(GlobalFindAtomA(atom), 0) << atom;
    RunningProgram instances[3];
    HWND windows[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &instances[i])) << "instance " << i;
        windows[i] = WaitForProgramWindow(instances[i], PakeloWindowClass, Timeout);
        ASSERT_TRUE(windows[i]) << "instance " << i;
        int offset = 20 * i;
        EXPECT_EQ(RectText(windows[i]), std::to_string(offset) + "," + std::to_string(offset) + " 480x300")
            << "instance " << i;
        EXPECT_NE(GlobalFindAtomA(atoms[i]), 0) << atoms[i];
        if (i > 0) {
            // Saved before the window was shown.
            std::string saved;
            ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.cfg", &saved)) << "instance " << i;
            EXPECT_EQ(FileRectField(saved, 0), offset) << "instance " << i;
            EXPECT_EQ(FileRectField(saved, 1), offset) << "instance " << i;
            EXPECT_EQ(FileRectField(saved, 2), offset + 480) << "instance " << i;
            EXPECT_EQ(FileRectField(saved, 3), offset + 300) << "instance " << i;
        }
    }
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(CloseProgramWindow(&instances[i], windows[i], Timeout), 1) << "instance " << i;
        EXPECT_EQ(GlobalFindAtomA(atoms[i]), 0) << atoms[i];
    }
}

// The running instance is this test program, so that what arrives can be seen.
static WNDPROC OriginalProc = nullptr;
static std::vector<std::string> Arrived;
static LRESULT CALLBACK CatchCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lParam;
        Arrived.push_back(std::string((const char*)data->lpData, data->cbData));
        return TRUE;  // Only the arrival is checked here; carrying it out is the command line's test.
    }
    return CallWindowProcA(OriginalProc, window, message, wParam, lParam);
}

TEST(EndToEnd, ModeTwoHandsTheCommandLineOver) {
    std::string folder = MakeProgramFolder("e2e_mode_two");
    std::string bytes = DefaultSettingsFileBytes();
    bytes[SettingsFileMultiInstanceOffset] = 2;
    CreateDirectoryA((folder + "config").c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.cfg", bytes));
    PakeloSession running;
    ASSERT_EQ(running.Start(folder), StartupContinues);
    HWND window = running.window();
    Arrived.clear();
    OriginalProc = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)CatchCopyData);

    const std::string commandLine = "o# \"C:\\Archives\\two words.lzh\"";
    RunningProgram second;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", commandLine, &second));
    EXPECT_EQ(WaitForProgramExit(&second, Timeout), 0);  // Dispatches the hand-over meanwhile.
    ASSERT_EQ(Arrived.size(), 1u);
    EXPECT_EQ(Arrived[0], commandLine + '\0');
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)OriginalProc);
    EXPECT_EQ(running.Close(), 1);
}

// With the setup library beside it, the command shows the library's choice
// dialog, owned by the main window; "終了" returns to Pakelo.
TEST(EndToEnd, SetupCommandShowsTheSetupChoice) {
    std::string folder = MakeProgramFolder("e2e_setup_choice", {"Pakelo.exe", "Instoro.pkx"});
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    PostMessageA(window, WM_COMMAND, IDM_START_SETUP, 0);
    ForeignDialog choice;
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &choice));
    EXPECT_EQ(choice.caption, "インストロ");
    EXPECT_EQ(choice.owner, window);
    PressForeignButton(choice, IDCANCEL);
    EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
}

TEST(EndToEnd, SetupCommandWithoutTheLibrary) {
    std::string folder = MakeProgramFolder("e2e_setup_library");
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    PostMessageA(window, WM_COMMAND, IDM_START_SETUP, 0);
    ForeignDialog message;
    ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &message));
    EXPECT_EQ(message.caption, "旅立ち");
    EXPECT_EQ(message.text, "セットアップに必要なファイル【Instoro.pkx】が見つかりません");
    EXPECT_EQ(message.owner, window);
    PressForeignButton(message, IDOK);
    EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
}
