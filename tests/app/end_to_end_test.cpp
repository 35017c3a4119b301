// Pakelo.exe started as its own process in a scratch program folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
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
#include "tests/support/remote_input.h"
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

// Waits until the program's dialog of this caption has gone.
static bool DialogGone(const ForeignDialog& dialog) {
    return WaitFor([&] { return !IsWindow(dialog.window) || !IsWindowVisible(dialog.window); }, Timeout);
}

TEST(EndToEnd, RightClickOnAColumnHeaderRenamesItForGood) {
    std::string folder = MakeProgramFolder("e2e_rename_column");
    const std::string renamed = "拡張子の種類";
    {
        RunningProgram pakelo;
        ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
        HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
        ASSERT_TRUE(window);
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
        // Narrow columns bring "種類" into the visible part of the header.
        for (int i = 0; i < 7; ++i) SendMessageA(list, LVM_SETCOLUMNWIDTH, i, 20);
        RECT column;
        ASSERT_TRUE(HeaderItemRect(header, 7, &column));
        POINT middle = {(column.left + column.right) / 2, (column.top + column.bottom) / 2};
        ClientToScreen(header, &middle);
        ASSERT_TRUE(BringToForeground(window, Timeout));
        RightClickAt(middle);

        ForeignDialog question;
        ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &question));
        EXPECT_EQ(question.caption, "変更する文字列を入力してください？");
        HWND answer = GetDlgItem(question.window, IDC_SHARED_EDIT);
        EXPECT_EQ(WindowTextOf(answer), "種類");
        SendMessageA(answer, WM_SETTEXT, 0, (LPARAM)renamed.c_str());
        PressForeignButton(question, IDOK);
        EXPECT_TRUE(DialogGone(question));
        EXPECT_TRUE(WaitFor([&] { return ListViewColumnTitles(list)[7] == renamed; }, Timeout)) << "renamed at once";
        EXPECT_EQ(ListViewColumnTitles(list)[6], "ファイルパス") << "its neighbour unchanged";
        EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
    }
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    EXPECT_EQ(ListViewColumnTitles(GetDlgItem(window, IDC_LIST_VIEW))[7], renamed) << "after a restart";
    EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
}

// The key table becomes the accelerator table of the message loop: keys typed
// into the window send their commands, and "Pakelo.key" rebinds them for the
// next start.
TEST(EndToEnd, KeysSendTheirCommandsAndFollowARebindingAfterARestart) {
    std::string folder = MakeProgramFolder("e2e_keys");
    auto pressAndWaitForTheOpenDialog = [&](const RunningProgram& pakelo, HWND window,
                                            std::initializer_list<WORD> keys, const char* row) {
        ASSERT_TRUE(BringToForeground(window, Timeout)) << row;
        PressKeys(keys);
        ForeignDialog open;
        ASSERT_TRUE(WaitForForeignDialog(pakelo.processId, Timeout, &open)) << row;
        EXPECT_EQ(open.caption, "開く書庫を選んでくださいっと") << row;
        PressForeignButton(open, IDCANCEL);
        EXPECT_TRUE(DialogGone(open)) << row;
    };
    {
        RunningProgram pakelo;
        ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
        HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
        ASSERT_TRUE(window);
        pressAndWaitForTheOpenDialog(pakelo, window, {VK_CONTROL, 'O'}, "default Ctrl+O");
        EXPECT_EQ(CloseProgramWindow(&pakelo, window, Timeout), 1);
    }
    // As the key page would leave it: open on F7, and Ctrl+O now ends the program.
    std::string keys;
    ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.key", &keys));
    ASSERT_EQ(keys.size(), 96u);
    const char openOnF7[6] = {0x01, 0, VK_F7, 0, (char)(IDM_OPEN_ARCHIVE & 0xFF), (char)(IDM_OPEN_ARCHIVE >> 8)};
    const char exitOnCtrlO[6] = {0x09, 0, 'O', 0, (char)(IDM_EXIT & 0xFF), (char)(IDM_EXIT >> 8)};
    keys.replace(0 * 6, 6, openOnF7, 6);
    keys.replace(5 * 6, 6, exitOnCtrlO, 6);
    ASSERT_TRUE(WriteWholeFile(folder + "config\\Pakelo.key", keys));

    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(folder + "Pakelo.exe", "", &pakelo));
    HWND window = WaitForProgramWindow(pakelo, PakeloWindowClass, Timeout);
    ASSERT_TRUE(window);
    pressAndWaitForTheOpenDialog(pakelo, window, {VK_F7}, "rebound F7");
    ASSERT_TRUE(BringToForeground(window, Timeout));
    PressKeys({VK_CONTROL, 'O'});
    EXPECT_EQ(WaitForProgramExit(&pakelo, Timeout), 1) << "Ctrl+O sends the exit command now";
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "config\\Pakelo.key", &saved));
    EXPECT_EQ(saved, keys) << "the rebinding is kept";
}
