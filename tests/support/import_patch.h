#pragma once
#include <windows.h>

// Redirects, while it lives, one function that the test program imports from
// a system library: the program's calls of it (Pakelo's code linked into the
// test included) go to the replacement instead. For system services whose
// real effect a test must not cause, such as starting a web browser.
//
//     ImportPatch patch("shell32.dll", "ShellExecuteA", (void*)RecordShellExecute);
//     ASSERT_TRUE(patch.applied());
class ImportPatch {
public:
    ImportPatch(const char* library, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    // false when the program does not import the function from that library.
    bool applied() const { return slot != nullptr; }

private:
    void** slot = nullptr;
    void* original = nullptr;
};
