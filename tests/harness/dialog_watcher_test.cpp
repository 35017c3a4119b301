// Which windows the dialog hooks of the tests take as theirs.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/dialog_watcher.h"
#include "tests/support/message_pump.h"

namespace {

const char OtherCaption[] = "別のスレッド";

// Shows a message box on its own thread until the test closes it.
DWORD WINAPI ShowOtherBox(void*) {
    MessageBoxA(nullptr, "よそ者", OtherCaption, MB_OK);
    return 0;
}

// A thread's CBT hook also sees the activation of another program's dialog
// when closing a message box lets Wine hand the activation on; only dialogs of
// the calling thread count as its own.
TEST(DialogHooks, OwnDialogsAreTheCallingThreadsDialogs) {
    HANDLE other = CreateThread(nullptr, 0, ShowOtherBox, nullptr, 0, nullptr);
    ASSERT_TRUE(other);
    HWND otherBox = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (otherBox = FindWindowA("#32770", OtherCaption)) != nullptr; }, 10000));
    EXPECT_FALSE(IsOwnDialog(otherBox)) << "another thread's message box";

    bool ownBox = false;
    {
        DialogWatcher watcher([&](HWND dialog) {
            ownBox = IsOwnDialog(dialog);
            return IDOK;
        });
        EXPECT_EQ(MessageBoxA(nullptr, "ここの", "このスレッド", MB_OK), IDOK);
        EXPECT_EQ(watcher.seen().size(), 1u) << watcher.Describe();
    }
    EXPECT_TRUE(ownBox) << "this thread's message box";
    HWND plain = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(IsOwnDialog(plain)) << "this thread's window of another class";
    DestroyWindow(plain);

    PostMessageA(otherBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
    CloseHandle(other);
}

}  // namespace
