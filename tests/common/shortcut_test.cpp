// Reading the target of a shell shortcut through the shell's own link object.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "common/shortcut.h"
#include "tests/support/shell_links.h"
#include "tests/support/test_paths.h"

TEST(ResolveShortcut, GivesTheTargetOrNothingWhole) {
    std::string folder = MakeScratchFolder("resolve_shortcut");
    std::string targetFolder = folder + "Target Folder";
    ASSERT_TRUE(CreateDirectoryA(targetFolder.c_str(), nullptr));
    std::string targetFile = folder + "tool.exe";
    ASSERT_TRUE(WriteWholeFile(targetFile, "MZ"));
    ASSERT_TRUE(MakeShortcut(folder + "folder.lnk", targetFolder));
    ASSERT_TRUE(MakeShortcut(folder + "tool.lnk", targetFile));
    ASSERT_TRUE(WriteWholeFile(folder + "plain.lnk", "not a shortcut at all"));

    struct Case {
        const char* name;
        std::string link;
        size_t capacity;
        std::string expected;  // "" when nothing is resolved.
    };
    const Case cases[] = {
        {"shortcut of a folder", folder + "folder.lnk", MAX_PATH, targetFolder},
        {"shortcut of a program", folder + "tool.lnk", MAX_PATH, targetFile},
        {"exact fit", folder + "tool.lnk", targetFile.size() + 1, targetFile},
        {"one byte short", folder + "tool.lnk", targetFile.size(), ""},
        {"a file that is no shortcut", folder + "plain.lnk", MAX_PATH, ""},
        {"a missing file", folder + "missing.lnk", MAX_PATH, ""},
    };
    for (const Case& c : cases) {
        char destination[MAX_PATH];
        memset(destination, '#', sizeof destination);
        int resolved = ResolveShortcut(c.link.c_str(), destination, c.capacity);
        EXPECT_EQ(resolved, c.expected.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(std::string(destination), c.expected) << c.name;
    }
}
