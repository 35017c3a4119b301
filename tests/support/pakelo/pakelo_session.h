#pragma once
#include <windows.h>

#include <string>

#include "app/startup.h"  // StartupContinues

// Pakelo's start-up run inside the test program, without the message loop: the
// test sends the main window messages and pumps itself (message_pump.h).
//
//     std::string folder = MakeScratchFolder("my_test");
//     PakeloSession pakelo;
//     ASSERT_EQ(pakelo.Start(folder), StartupContinues);
//     SendMessageA(pakelo.window(), WM_COMMAND, IDM_START_SETUP, 0);
//     EXPECT_EQ(pakelo.Close(), 1);
//
// ProgramFolder becomes the given folder (ConfigFolder its config\, WorkFolder
// its tmp\ ...), as if Pakelo.exe lay there, and libraries in it are found as
// they would be beside Pakelo.exe: MakeProgramFolder (program_runner.h) copies
// bundled archivers from the build into it, e.g.
//     MakeProgramFolder("lzh_open", {"unlha32.dll"})
// One session at a time; several in one test program one after the other are fine.
class PakeloSession {
public:
    PakeloSession() = default;
    PakeloSession(const PakeloSession&) = delete;
    PakeloSession& operator=(const PakeloSession&) = delete;
    // Closes the window and shuts down if the test did not.
    ~PakeloSession();

    // Start-up up to the message loop. Gives StartupContinues when the main
    // window runs, else the exit code start-up ended with.
    int Start(const std::string& programFolder, const std::string& commandLine = "",
              int showCommand = SW_SHOWNORMAL);
    HWND window() const;
    bool running() const { return isRunning; }
    // The close request, the messages up to the quit message, then shutdown;
    // gives the exit code (1), or -1 when the window did not end in time (it is
    // then destroyed and the test fails).
    int Close(int timeoutMilliseconds = 10000);

private:
    void ReleaseDllDirectory();
    bool isRunning = false;
    bool setDllDirectory = false;
};
