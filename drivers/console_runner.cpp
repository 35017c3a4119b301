#include "drivers/console_runner.h"

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/driver_messages.h"
#include "drivers/library_call.h"
#include "drivers/result_text.h"
#include "settings/settings.h"

// Appends one byte; false when there is no room left for it and the zero.
static bool Put(char* destination, size_t capacity, size_t* used, char c) {
    if (*used + 1 >= capacity) return false;
    destination[(*used)++] = c;
    return true;
}

static bool PutBackslashes(char* destination, size_t capacity, size_t* used, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!Put(destination, capacity, used, '\\')) return false;
    return true;
}

bool QuoteConsoleArgument(const char* argument, char* destination, size_t capacity) {
    if (capacity == 0) return false;
    size_t used = 0;
    bool ok = Put(destination, capacity, &used, '"');
    size_t backslashes = 0;
    for (const unsigned char* p = (const unsigned char*)argument; ok && *p; ++p) {
        if (CharLength((const char*)p) == 2) {
            // A whole double-byte character: its second byte may be 0x5C.
            ok = PutBackslashes(destination, capacity, &used, backslashes) &&
                 Put(destination, capacity, &used, (char)p[0]) &&
                 Put(destination, capacity, &used, (char)p[1]);
            backslashes = 0;
            ++p;
        } else if (*p == '\\') {
            ++backslashes;
        } else if (*p == '"') {
            // 2n backslashes give n, and one more escapes the quote.
            ok = PutBackslashes(destination, capacity, &used, backslashes * 2 + 1) &&
                 Put(destination, capacity, &used, '"');
            backslashes = 0;
        } else {
            ok = PutBackslashes(destination, capacity, &used, backslashes) &&
                 Put(destination, capacity, &used, (char)*p);
            backslashes = 0;
        }
    }
    // Backslashes before the closing quote are doubled so that it stays a quote.
    ok = ok && PutBackslashes(destination, capacity, &used, backslashes * 2) &&
         Put(destination, capacity, &used, '"');
    if (!ok) {
        destination[0] = '\0';
        return false;
    }
    destination[used] = '\0';
    return true;
}

void StartConsoleArguments(ConsoleArguments* arguments) {
    arguments->text[0] = '\0';
    arguments->tooLong = false;
}

void AddConsoleArgument(ConsoleArguments* arguments, const char* argument) {
    if (arguments->tooLong) return;
    size_t used = strlen(arguments->text);
    char* end = arguments->text + used;
    size_t room = sizeof arguments->text - used;
    if (used > 0) {
        if (room < 2) {
            arguments->tooLong = true;
            return;
        }
        *end++ = ' ';
        --room;
    }
    if (!QuoteConsoleArgument(argument, end, room)) {
        arguments->text[used] = '\0';
        arguments->tooLong = true;
    }
}

void AddConsoleMemberList(ConsoleArguments* arguments, const char* memberList) {
    char name[1024];
    const char* p = memberList;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        size_t length = 0;
        bool tooLong = false;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (length + 1 < sizeof name) name[length++] = *p; else tooLong = true;
                ++p;
            }
            if (*p == '"') ++p;
        } else {
            while (*p && *p != ' ') {
                if (length + 1 < sizeof name) name[length++] = *p; else tooLong = true;
                ++p;
            }
        }
        name[length] = '\0';
        if (tooLong) {
            arguments->tooLong = true;
            return;
        }
        if (length > 0) AddConsoleArgument(arguments, name);
    }
}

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
