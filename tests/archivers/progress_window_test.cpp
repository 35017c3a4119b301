// The bundled libraries' progress window: shown while a long command works,
// owned by the window the library is given, the owner painting meanwhile; its
// "中止" stops compressing and extracting with nothing half-written left
// behind and an updated archive keeping its old contents.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/progress_window.h"
#include "tests/archivers/archiver_library.h"
#include "tests/support/test_paths.h"

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// What the timer saw of the progress window while the command ran.
struct Watch {
    HWND owner = nullptr;
    HWND progress = nullptr;
    bool ownedByCaller = false;
    bool ownerDisabled = false;
    std::string member;
    int paintsWhenShown = 0;
    bool ownerPainted = false;
    bool cancelPressed = false;
};
Watch Seen;
int OwnerPaints = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++OwnerPaints;
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs from the library's own message dispatching: first it notes the window
// and asks the owner to repaint, then, once the owner has painted, it presses
// "中止" the way a click does.
void CALLBACK WatchProgress(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND progress = FindWindowA(ArcProgressWindowClass, nullptr);
    if (!progress) return;
    if (!Seen.progress) {
        Seen.progress = progress;
        Seen.ownedByCaller = GetWindow(progress, GW_OWNER) == Seen.owner;
        Seen.ownerDisabled = !IsWindowEnabled(Seen.owner);
        char text[MAX_PATH] = {};
        GetDlgItemTextA(progress, ArcProgressMemberId, text, sizeof text);
        Seen.member = text;
        Seen.paintsWhenShown = OwnerPaints;
        InvalidateRect(Seen.owner, nullptr, TRUE);
        return;
    }
    if (OwnerPaints > Seen.paintsWhenShown) Seen.ownerPainted = true;
    SendMessageA(GetDlgItem(progress, ArcProgressCancelId), BM_CLICK, 0, 0);
    Seen.cancelPressed = true;
    KillTimer(nullptr, timer);
}

HWND MakeOwner() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ProgressTestOwner";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowExA(0, "ProgressTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
    UpdateWindow(owner);
    return owner;
}

// Runs the command with the owner window given, the watch on.
int RunWatched(const ArchiverLibrary& library, HWND owner, const std::string& folder, const std::string& commandLine,
               std::string* report) {
    Seen = Watch();
    Seen.owner = owner;
    OwnerPaints = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchProgress);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder.c_str());
    std::vector<char> buffer(65536, '\0');
    int result = library.command(owner, commandLine.c_str(), buffer.data(), 65535);
    SetCurrentDirectoryA(previous);
    KillTimer(nullptr, timer);
    *report = buffer.data();
    return result;
}

// Runs the command until the watch catches the window at work: a command can
// end before the window is caught (a fast library, or, under Wine, the first
// window after a test started a Unix program, which may not show). `prepare`
// puts things back before each try.
template <typename Prepare>
int RunCaught(const ArchiverLibrary& library, HWND owner, const std::string& folder, const std::string& commandLine,
              std::string* report, Prepare prepare) {
    int result = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        prepare();
        result = RunWatched(library, owner, folder, commandLine, report);
        if (Seen.progress) break;
    }
    return result;
}

// Every file below the folder, by its path relative to it.
void ListFiles(const std::string& folder, const std::string& relative, std::vector<std::string>* files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(folder, relative + name + "\\", files);
        else files->push_back(relative + name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string Content(int i) { return "member " + std::to_string(i) + std::string(1500 + i % 700, (char)('a' + i % 26)); }

struct LibraryCase {
    const char* name;
    const char* writer;        // Library and prefix that compress.
    const char* writerPrefix;
    const char* reader;        // Library and prefix that extract.
    const char* readerPrefix;
    const char* archiveName;
    const char* compress;      // Switches before the archive; the list "*.*" follows.
    const char* extract;       // Switches before the archive; destination and "*.*" follow.
};

const LibraryCase Libraries[] = {
    {"LZH", "unlha32.dll", "Unlha", "unlha32.dll", "Unlha", "p.lzh", "a -x1 -r2 -a1 ", "e -a1 -jyc -x1 "},
    {"ZIP", "Zip32j.dll", "Zip", "unzip32.dll", "UnZip", "p.zip", "-r -S ", "-x1 "},
    {"CAB", "cab32.dll", "Cab", "cab32.dll", "Cab", "p.cab", "-a -r -mz ", "-x "},
    {"TAR", "tar32.dll", "Tar", "tar32.dll", "Tar", "p.tar", "-cvf ", "--use-directory=1 -xvf "},
};

class ProgressWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (GetEnvironmentVariableA("PROGRESS_TEST_CHILD", nullptr, 0) == 0) return;
        // Enough small files that compressing and extracting them outlast a
        // few of the timer's turns.
        Sources = MakeScratchFolder("progress_sources");
        for (int folder = 0; folder < 4; ++folder) {
            std::string sub = Sources + "d" + std::to_string(folder) + "\\";
            CreateDirectoryA(sub.c_str(), nullptr);
            for (int i = 0; i < 300; ++i)
                WriteWholeFile(sub + "f" + std::to_string(i) + ".txt", Content(folder * 300 + i));
        }
    }
    static std::string Sources;
};
std::string ProgressWindow::Sources;

// Under Wine, once a test of this program has started a Unix program (the
// reference tools), unlha32.dll's progress window no longer shows in this
// process; the cases therefore run in a fresh run of this test program, which
// this test starts with only them selected.
bool RunInFreshProcess(const char* filter) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=" + filter;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    SetEnvironmentVariableA("PROGRESS_TEST_CHILD", "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("PROGRESS_TEST_CHILD", nullptr);
    if (!started) return false;
    WaitForSingleObject(process.hProcess, 300000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

bool InChildRun() { return GetEnvironmentVariableA("PROGRESS_TEST_CHILD", nullptr, 0) != 0; }

TEST(ProgressWindowRun, InAFreshProcess) {
    if (InChildRun()) return;
    EXPECT_TRUE(RunInFreshProcess("ProgressWindow.*")) << "the progress window cases failed; their output is above";
}

TEST_F(ProgressWindow, CancelStopsCompressingAndExtractingCleanly) {
    if (!InChildRun()) GTEST_SKIP() << "runs in the fresh process that ProgressWindowRun starts";
    // The window comes at once, so that even a fast library is caught at work.
    SetEnvironmentVariableA("ARCHIVER_PROGRESS_DELAY", "0");
    HWND owner = MakeOwner();
    for (const LibraryCase& row : Libraries) {
        SCOPED_TRACE(row.name);
        ArchiverLibrary writer(row.writer, row.writerPrefix);
        ArchiverLibrary reader(row.reader, row.readerPrefix);
        ASSERT_TRUE(writer.command && reader.command);  // Zip32j.dll has the command function only.
        std::string folder = MakeScratchFolder(std::string("progress_") + row.name);
        std::string archive = folder + row.archiveName;
        std::string report;

        // A new archive stopped half-way: no archive, no temporary file.
        int result = RunCaught(writer, owner, Sources, row.compress + Quote(archive) + " *.*", &report,
                               [&] { DeleteFileA(archive.c_str()); });
        EXPECT_TRUE(Seen.progress) << "no progress window while compressing";
        EXPECT_TRUE(Seen.ownedByCaller);
        EXPECT_TRUE(Seen.ownerDisabled) << "the owner takes no input meanwhile";
        EXPECT_FALSE(Seen.member.empty()) << "the current member is shown";
        EXPECT_TRUE(Seen.ownerPainted) << "the owner keeps painting";
        EXPECT_EQ(result, ArcErrorCancelled) << report;
        EXPECT_NE(report.find("topped by the user"), std::string::npos) << "the report says why: " << report;
        EXPECT_FALSE(FindWindowA(ArcProgressWindowClass, nullptr)) << "the window goes with the command";
        EXPECT_TRUE(IsWindowEnabled(owner));
        std::vector<std::string> left;
        ListFiles(folder, "", &left);
        EXPECT_TRUE(left.empty()) << "stopped compression left " << left.size() << " file(s), first " << left[0];

        // A whole archive, without the window (no owner), then an update that
        // is stopped: the archive keeps its old bytes.
        std::vector<char> buffer(65536, '\0');
        char previous[MAX_PATH];
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(Sources.c_str());
        ASSERT_EQ(writer.command(nullptr, (row.compress + Quote(archive) + " *.*").c_str(), buffer.data(), 65535), 0)
            << buffer.data();
        SetCurrentDirectoryA(previous);
        std::string before;
        result = RunCaught(writer, owner, Sources, row.compress + Quote(archive) + " *.*", &report,
                           [&] { ReadWholeFile(archive, &before); });
        EXPECT_TRUE(Seen.progress) << "no progress window while updating";
        EXPECT_EQ(result, ArcErrorCancelled) << report;
        std::string after;
        EXPECT_TRUE(ReadWholeFile(archive, &after));
        EXPECT_TRUE(after == before) << "a stopped update keeps the old archive";
        left.clear();
        ListFiles(folder, "", &left);
        EXPECT_EQ(left.size(), 1u) << "only the archive, no temporary file beside it";

        // Extraction stopped half-way: what is there is whole, nothing else.
        std::string out = folder + "out\\";
        result = RunCaught(reader, owner, folder, row.extract + Quote(archive) + " " + Quote(out) + " *.*", &report,
                           [&] {
                               // The Windows side: starting a Unix program here would
                               // bring back what the retry works around.
                               CreateDirectoryA(out.c_str(), nullptr);
                               std::vector<std::string> old;
                               ListFiles(out, "", &old);
                               for (const std::string& name : old) DeleteFileA((out + name).c_str());
                           });
        EXPECT_TRUE(Seen.progress) << "no progress window while extracting";
        EXPECT_TRUE(Seen.ownerPainted);
        EXPECT_EQ(result, ArcErrorCancelled) << report;
        std::vector<std::string> extracted;
        ListFiles(out, "", &extracted);
        EXPECT_LT(extracted.size(), 1200u) << "stopped before the end";
        int damaged = 0;
        for (const std::string& name : extracted) {
            std::string expected, got;
            if (!ReadWholeFile(Sources + name, &expected) || !ReadWholeFile(out + name, &got) || got != expected) {
                ++damaged;
                ADD_FAILURE() << "not a whole member: " << name;
                if (damaged > 3) break;
            }
        }
    }
    DestroyWindow(owner);
    SetEnvironmentVariableA("ARCHIVER_PROGRESS_DELAY", nullptr);
}

}  // namespace
