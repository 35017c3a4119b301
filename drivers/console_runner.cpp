#include "drivers/console_runner.h"

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "drivers/result_text.h"
#include "settings/settings.h"

void ConsoleCaptureFilePath(char* destination, size_t capacity) {
    CopyText(destination, capacity, ProgramFolder);
    AppendText(destination, capacity, "_console_");
}

// Opens `path` so that a child process can inherit the handle.
static HANDLE OpenInheritable(const char* path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int32_t ConsoleRunner(HWND owner, const char* toolPath, const ConsoleArguments& arguments,
                      const char* failureName, DWORD highestSuccessCode) {
    if (arguments.tooLong) {
        ReportCommandRefused(owner, CommandRefusedTooLong);
        return 1;
    }
    static char commandLine[ConsoleCommandCapacity];
    bool fits = QuoteConsoleArgument(toolPath, commandLine, sizeof commandLine);
    if (fits && arguments.text[0]) {
        fits = AppendText(commandLine, " ") && AppendText(commandLine, arguments.text);
    }
    if (!fits) {
        SecureZeroMemory(commandLine, sizeof commandLine);
        ReportCommandRefused(owner, CommandRefusedTooLong);
        return 1;
    }

    char capturePath[MAX_PATH];
    ConsoleCaptureFilePath(capturePath, sizeof capturePath);
    // The capture file of the run before may still be on its way out (a
    // deletion completes when the last handle of the ended tool is gone):
    // a few short retries, then the run goes on without a capture.
    HANDLE capture = OpenInheritable(capturePath, GENERIC_WRITE, CREATE_ALWAYS);
    for (int retry = 0; capture == INVALID_HANDLE_VALUE && retry < 20; ++retry) {
        Sleep(25);
        capture = OpenInheritable(capturePath, GENERIC_WRITE, CREATE_ALWAYS);
    }
    const bool captured = capture != INVALID_HANDLE_VALUE;
    if (!captured) capture = OpenInheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
    // The tool gets an empty input: a tool that asks a question reads the end
    // of its input and goes on instead of waiting for an answer nobody can see.
    HANDLE input = OpenInheritable("NUL", GENERIC_READ, OPEN_EXISTING);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input;
    startup.hStdOutput = capture;
    startup.hStdError = capture;
    PROCESS_INFORMATION process = {};

    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    bool started = capture != INVALID_HANDLE_VALUE &&
                   CreateProcessA(toolPath, commandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    // The command line may hold a password: no copy of it outlives the start.
    SecureZeroMemory(commandLine, sizeof commandLine);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        if (capture != INVALID_HANDLE_VALUE) CloseHandle(capture);
        if (captured) DeleteFileA(capturePath);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        ReportMissingComponent(owner, failureName);
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    // An exit code that cannot be read counts as a failure, never as success.
    if (!GetExitCodeProcess(process.hProcess, &exitCode)) exitCode = 1;
    CloseHandle(process.hProcess);
    CloseHandle(capture);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    const bool succeeded = exitCode <= highestSuccessCode;
    if (captured && ShowResultWanted()) {
        char text[OutputBufferSize];
        ShowResultText(owner, text, sizeof text, capturePath);
    } else if (!succeeded) {
        // The result window is off: a failure still gets its word, with
        // what the tool printed.
        char text[OutputBufferSize] = "";
        bool cut = false;
        if (captured && !ReadCaptureFile(capturePath, text, sizeof text, &cut)) text[0] = '\0';
        ReportLibraryFailure(owner, (int32_t)exitCode, text);
    }
    if (captured) DeleteFileA(capturePath);
    if (succeeded) return 0;
    // Any failure answers non-zero, also a code that would read as 0 or as
    // a negative number.
    return exitCode <= 0x7FFFFFFF ? (int32_t)exitCode : 1;
}
