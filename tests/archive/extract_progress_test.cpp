// An extraction through Pakelo's own operation shows the library's progress
// window over the main window; stopping it leaves only whole members and is
// not reported as a failure.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archive/extract.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

// The kit's window class and its "中止" button.
const char ProgressClass[] = "ArcProgressWindow";

HWND ProgressOwner = nullptr;
bool ProgressSeen = false;

void CALLBACK PressCancel(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND progress = FindWindowA(ProgressClass, nullptr);
    if (!progress) return;
    ProgressSeen = true;
    ProgressOwner = GetWindow(progress, GW_OWNER);
    SendMessageA(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
}

class ExtractProgress : public ExtractSession {};

TEST_F(ExtractProgress, StopInTheLibrarysWindowLeavesWholeMembersAndNoWarning) {
    FileTree tree;
    for (int i = 0; i < 600; ++i)
        tree["many\\f" + std::to_string(i) + ".txt"] = "member " + std::to_string(i) + std::string(900, 'x');
    Open(MakeLzhArchive(folder, "many.lzh", tree, {"many"}));
    std::string out = folder + "out\\";
    SetEnvironmentVariableA("ARCHIVER_PROGRESS_DELAY", "0");
    ProgressSeen = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, PressCancel);
    DialogRobot robot;
    robot.AnswerEverything([](HWND) { return IDOK; });
    EXPECT_EQ(ExtractMembers(window, "*.*", 0, out.c_str()), 0) << "stopped: not extracted";
    KillTimer(nullptr, timer);
    SetEnvironmentVariableA("ARCHIVER_PROGRESS_DELAY", nullptr);
    EXPECT_TRUE(ProgressSeen);
    EXPECT_EQ(ProgressOwner, window) << "owned by the window the library is given";
    EXPECT_TRUE(robot.Seen().empty()) << "a stop is no failure to warn about: " << robot.Describe();
    FileTree extracted = ReadTree(out);
    size_t files = 0;
    for (const auto& file : extracted) {
        if (file.first.back() == '\\') continue;  // The folder.
        ++files;
        auto source = tree.find(file.first);
        ASSERT_TRUE(source != tree.end()) << "not a member's name: " << file.first;
        EXPECT_EQ(file.second, source->second) << "not whole: " << file.first;
    }
    EXPECT_LT(files, tree.size()) << "stopped before the end";
}

}  // namespace
