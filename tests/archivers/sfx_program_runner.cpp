#include "tests/archivers/sfx_program_runner.h"

#include <cstring>
#include <vector>

namespace {

struct WindowSearch {
    DWORD processId;
    HWND except;
    HWND found;
};

}  // namespace

Program Start(const std::string& commandLine) {
    Program program;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    program.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &program.process) != 0;
    return program;
}

DWORD Finish(Program* program, DWORD milliseconds) {
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(program->process.hProcess, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(program->process.hProcess, &code);
    else
        TerminateProcess(program->process.hProcess, 99);
    CloseHandle(program->process.hThread);
    CloseHandle(program->process.hProcess);
    return code;
}

// EnumWindows callback: stops at the first visible dialog of the process.
static BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM context) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && window != search->except && strcmp(className, "#32770") == 0 &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForDialog(const PROCESS_INFORMATION& process, HWND except, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        WindowSearch search{process.dwProcessId, except, nullptr};
        EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}
