#include "tests/app/archive_fixture.h"

#include <gtest/gtest.h>

#include "archive/current_archive.h"
#include "settings/settings.h"
#include "tests/support/message_pump.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

std::string FolderWithArchive(const std::string& name) {
    std::string folder = MakeProgramFolder(name, {"unlha32.dll"});
    std::string source = UnixPath(folder) + "src";
    EXPECT_EQ(RunUnixCommand("set -e; mkdir -p '" + source + "/docs'; cd '" + source +
                             "'; head -c 3000 /dev/urandom > big.bin; printf 'hello hello hello' > a.txt; "
                             "printf 1 > docs/c.txt; jlha a ../data.lzh big.bin a.txt docs/c.txt >/dev/null 2>&1"),
              0);
    return folder;
}

void OpenQuietly(HWND window, const std::string& archive) {
    Settings.BehaviourSettings.ShowOpenProgress = 0;
    ASSERT_EQ(OpenArchive(window, archive.c_str()), 1) << archive;
    PumpMessages(50);
}
