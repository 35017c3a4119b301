#include "tests/support/pakelo/pakelo_session.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include "app/main_window.h"
#include "archive/current_archive.h"
#include "app/startup.h"
#include "dragdrop/drop_target.h"
#include "tests/support/message_pump.h"

// Each session initialises OLE and registers its window as a drop target;
// its shutdown revokes the registration and uninitialises OLE. Under Wine 8 a
// later session's registration in the same process then hangs for ever: COM
// stops its remoting when the last registration goes and cannot start it
// again. One OLE initialisation and one drop target on a hidden window, both
// held for the whole test program, keep the remoting running between sessions.
static void KeepOleRemotingAlive() {
    static bool held = false;
    if (held) return;
    held = true;
    if (FAILED(OleInitialize(nullptr))) return;
    HWND keeper = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    IDropTarget* target = keeper ? CreateWindowDropTarget(keeper, WM_NULL) : nullptr;
    if (target) RegisterDragDrop(keeper, target);
}

PakeloSession::~PakeloSession() {
    if (isRunning) Close();
}

int PakeloSession::Start(const std::string& programFolder, const std::string& commandLine, int showCommand) {
    KeepOleRemotingAlive();
    std::string programPath = programFolder + "Pakelo.exe";
    // Pakelo.exe finds the archivers beside itself, the test program does not:
    // the program folder takes the place of the program's own folder, unless
    // the test chose a library folder itself.
    char chosen[MAX_PATH] = {};
    setDllDirectory = GetDllDirectoryA(sizeof chosen, chosen) == 0;
    if (setDllDirectory) SetDllDirectoryA(programFolder.c_str());
    ForgetQuitMessage();
    int result = StartPakelo(GetModuleHandleA(nullptr), programPath.c_str(), commandLine.c_str(), showCommand);
    isRunning = result == StartupContinues;
    if (!isRunning) {
        // A start that ended after its command line destroyed its window, which
        // posted the quit message: it must not end the next session's wait.
        PumpMessages(0);
        ForgetQuitMessage();
        ReleaseDllDirectory();
    }
    return result;
}

void PakeloSession::ReleaseDllDirectory() {
    if (setDllDirectory) SetDllDirectoryA(nullptr);
    setDllDirectory = false;
}

HWND PakeloSession::window() const { return isRunning ? MainWindow : nullptr; }

int PakeloSession::Close(int timeoutMilliseconds) {
    if (!isRunning) return -1;
    int result = 1;
    HWND window = MainWindow;
    // The open archive is program-wide state that outlives the window in a test
    // program; close it so that the next session starts with none.
    if (IsWindow(window)) CloseArchive(window, 0);
    if (IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
    if (!WaitFor([] { return QuitMessageSeen(); }, timeoutMilliseconds)) {
        ADD_FAILURE() << "the main window did not close within " << timeoutMilliseconds << " ms";
        if (IsWindow(window)) DestroyWindow(window);
        PumpMessages(0);
        result = -1;
    }
    int code = ShutDownPakelo();
    ReleaseDllDirectory();
    isRunning = false;
    ForgetQuitMessage();
    return result == 1 ? code : result;
}
