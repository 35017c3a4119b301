#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "common/text.h"
#include "settings/settings.h"

namespace {

std::string ProcessPath() {
    static char buffer[70000];
    DWORD length = GetEnvironmentVariableA("path", buffer, sizeof buffer);
    return std::string(buffer, length < sizeof buffer ? length : 0);
}

// Restores the process's path after each test, whatever the test did to it.
class SearchPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ProcessPath();
        memset(&Settings, 0, sizeof Settings);
        SetEnvironmentVariableA("PAKELO_TEST_LIBS", "E:\\libs");
        SetEnvironmentVariableA("PAKELO_TEST_HUGE", std::string(300, 'h').c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("path", saved_.c_str());
        SetEnvironmentVariableA("PAKELO_TEST_LIBS", nullptr);
        SetEnvironmentVariableA("PAKELO_TEST_HUGE", nullptr);
    }
    std::string saved_;
};

TEST_F(SearchPathTest, FoldersAreExpandedAndAppendedInOrder) {
    struct Row {
        const char* name;
        std::string path;
        const char* folders[4];
        std::string expected;
    } rows[] = {
        {"four folders, two empty", "C:\\base", {"%PAKELO_TEST_LIBS%\\x", "", "D:\\y", ""},
         "C:\\base;E:\\libs\\x;;D:\\y;"},
        {"all empty", "C:\\base", {"", "", "", ""}, "C:\\base;;;;"},
        {"unknown reference kept as written", "C:\\base", {"%PAKELO_NO_SUCH%", "", "", ""},
         "C:\\base;%PAKELO_NO_SUCH%;;;"},
        {"expansion over 256 characters skipped", "C:\\base", {"%PAKELO_TEST_HUGE%", "F:\\z", "", ""},
         "C:\\base;F:\\z;;"},
        {"stops where the next folder would pass 2048", std::string(2040, 'p'), {"ab", "cdef", "g", ""},
         std::string(2040, 'p') + ";ab"},
        {"exact fit of 2047 characters", std::string(2040, 'p'), {"abcdef", "", "", ""},
         std::string(2040, 'p') + ";abcdef"},
        {"a path too long to read is left alone", std::string(3000, 'q'), {"a", "b", "c", "d"},
         std::string(3000, 'q')},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(SetEnvironmentVariableA("path", row.path.c_str())) << row.name;
        for (int i = 0; i < ExtraDllFolderCount; ++i) CopyText(Settings.ExtraDllFolders[i], row.folders[i]);
        ExtendSearchPath();
        EXPECT_EQ(ProcessPath(), row.expected) << row.name;
    }
}

}  // namespace
