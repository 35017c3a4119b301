// A shell request carried out by the real program: the context menu's extract
// command starts Pakelo.exe, which extracts the archive and ends unseen.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "setup/associations.h"
#include "setup/library_state.h"
#include "setup/shellty_options.h"
#include "shellext/command_builder.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/instoro/shell_request_support.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

static HANDLE StartedProcess;
static bool StartKeepingTheProcess(const char* program, char* commandLine) {
    return StartDetachedProgram(program, commandLine, &StartedProcess);
}

class ShellRequestEndToEnd : public testing::Test {
protected:
    void SetUp() override { RemoveEverythingInstalled(); }
    void TearDown() override {
        ResetShelltyState();
        RemoveEverythingInstalled();
    }
};

TEST_F(ShellRequestEndToEnd, MenuExtractRunsPakeloIntoTheDefaultFolder) {
    ASSERT_TRUE(AssociateExtension(".lzh", 0));
    std::string program = MakeProgramFolder("shell_extract", {"Pakelo.exe", "unlha32.dll"});
    std::string data = MakeScratchFolder("shell_extract_data");
    std::string source = data + "source\\";
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "sub").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(source + "a.txt", "hello\n"));
    ASSERT_TRUE(WriteWholeFile(source + "sub\\b.txt", "world, world\n"));
    ASSERT_EQ(RunUnixCommand("cd '" + UnixPath(source) + "' && jlha a '" + UnixPath(data + "a.lzh") +
                             "' a.txt sub/b.txt >/dev/null 2>&1"),
              0);

    SetPakeloPath(program + "Pakelo.exe");
    SetShelltyMode(0x1);
    MenuExtractOptions = {0, 0, 0, 3, ""};
    ASSERT_TRUE(CopyText(MenuExtractOptions.Default, (data + "out\\").c_str()));
    SaveShelltyOptions();
    MenuExtractOptions = {};

    StartedProcess = nullptr;
    StartPakelo = StartKeepingTheProcess;
    IContextMenu* menu = (IContextMenu*)MakeInitialisedHandler(1, IID_IContextMenu, {data + "a.lzh"}, "");
    ASSERT_NE(menu, nullptr);
    HMENU popup = CreatePopupMenu();
    EXPECT_EQ(HRESULT_CODE(menu->QueryContextMenu(popup, 0, 1, 100, CMF_NORMAL)), 3);
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof info;
    info.lpVerb = MAKEINTRESOURCEA(1);
    EXPECT_EQ(menu->InvokeCommand(&info), S_OK);
    DestroyMenu(popup);
    menu->Release();
    StopRecordingStarts();
    ASSERT_NE(StartedProcess, nullptr);

    DWORD processId = GetProcessId(StartedProcess);
    bool windowShown = false;
    DWORD waited = WAIT_TIMEOUT;
    for (int i = 0; i < 300 && waited == WAIT_TIMEOUT; i++) {
        HWND window = FindProgramWindow(processId, PakeloWindowClass);
        windowShown = windowShown || (window && IsWindowVisible(window));
        waited = WaitForSingleObject(StartedProcess, 100);
    }
    if (waited == WAIT_TIMEOUT) TerminateProcess(StartedProcess, 99);
    DWORD exitCode = 99;
    GetExitCodeProcess(StartedProcess, &exitCode);
    CloseHandle(StartedProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "Pakelo ends by itself";
    EXPECT_FALSE(windowShown);

    std::string text;
    EXPECT_TRUE(ReadWholeFile(data + "out\\a.txt", &text));
    EXPECT_EQ(text, "hello\n");
    EXPECT_TRUE(ReadWholeFile(data + "out\\sub\\b.txt", &text));
    EXPECT_EQ(text, "world, world\n");
}
