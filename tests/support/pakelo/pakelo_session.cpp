#include "tests/support/pakelo/pakelo_session.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "tests/support/message_pump.h"

PakeloSession::~PakeloSession() {
    if (isRunning) Close();
}

int PakeloSession::Start(const std::string& programFolder, const std::string& commandLine, int showCommand) {
    std::string programPath = programFolder + "Pakelo.exe";
    ForgetQuitMessage();
    int result = StartPakelo(GetModuleHandleA(nullptr), programPath.c_str(), commandLine.c_str(), showCommand);
    isRunning = result == StartupContinues;
    return result;
}

HWND PakeloSession::window() const { return isRunning ? MainWindow : nullptr; }

int PakeloSession::Close(int timeoutMilliseconds) {
    if (!isRunning) return -1;
    int result = 1;
    HWND window = MainWindow;
    if (IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
    if (!PumpUntil([] { return QuitMessageSeen(); }, timeoutMilliseconds)) {
        ADD_FAILURE() << "the main window did not close within " << timeoutMilliseconds << " ms";
        if (IsWindow(window)) DestroyWindow(window);
        PumpMessages(0);
        result = -1;
    }
    int code = ShutDownPakelo();
    isRunning = false;
    ForgetQuitMessage();
    return result == 1 ? code : result;
}
