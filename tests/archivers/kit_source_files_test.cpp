#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/source_files.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> Collect(const std::string& line, bool recurse, const std::vector<std::string>& excluded,
                                 std::string* reportText = nullptr) {
    ArcCommand command;
    std::string error;
    EXPECT_TRUE(ArcParseCommand(line.c_str(), ArcCommandSyntax::CommandLetter, &command, &error)) << error;
    ArcSourceOptions options;
    options.recurseFolders = recurse;
    options.excluded = excluded;
    char buffer[1024];
    ArcReport report;
    ArcBeginReport(&report, buffer, sizeof buffer);
    std::vector<ArcSourceFile> files;
    ArcCollectSources(command, options, &files, &report);
    if (reportText) *reportText = buffer;
    std::vector<std::string> names;
    for (const ArcSourceFile& file : files) names.push_back(file.archiveName + (file.isFolder ? "\\" : ""));
    return names;
}

TEST(KitSourceFiles, MemberListsBecomeFilesInListOrder) {
    std::string root = MakeScratchFolder("kit_sources");
    CreateDirectoryA((root + "dir").c_str(), nullptr);
    CreateDirectoryA((root + "dir\\sub").c_str(), nullptr);
    WriteWholeFile(root + "a.txt", "a");
    WriteWholeFile(root + "b.bin", "b");
    WriteWholeFile(root + "dir\\c.txt", "c");
    WriteWholeFile(root + "dir\\sub\\d.txt", "d");
    WriteWholeFile(root + "x.lzh", "the archive itself");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(root.c_str());
    const std::vector<std::string> none;
    const std::vector<std::string> archive = {root + "x.lzh"};
    struct Row {
        const char* name;
        std::string line;
        bool recurse;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"everything, recursing", "a x.lzh *.*", true,
         {"a.txt", "b.bin", "dir\\", "dir\\c.txt", "dir\\sub\\", "dir\\sub\\d.txt"}},
        {"everything, flat", "a x.lzh *.*", false, {"a.txt", "b.bin", "dir\\"}},
        {"a folder as dir\\*.*", "a x.lzh \"dir\\*.*\" ", true, {"dir\\", "dir\\c.txt", "dir\\sub\\", "dir\\sub\\d.txt"}},
        {"a folder without recursion", "a x.lzh \"dir\\*.*\" ", false, {"dir\\", "dir\\c.txt", "dir\\sub\\"}},
        {"wildcard", "a x.lzh \"*.txt\" ", true, {"a.txt"}},
        {"names in list order, once each", "a x.lzh \"b.bin\" \"A.TXT\" \"b.bin\" ", true, {"b.bin", "a.txt"}},
        {"climbing and rooted names are stored relative", "a x.lzh \"dir\\..\\a.txt\" \"" + root + "b.bin\" ", true,
         {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> names = Collect(row.line, row.recurse, archive);
        if (std::string(row.name).find("rooted") != std::string::npos) {
            // The scratch folder's own path depends on the checkout: compare its end only.
            ASSERT_EQ(2u, names.size()) << row.name;
            EXPECT_EQ("a.txt", names[0]) << row.name;
            EXPECT_EQ(std::string::npos, names[1].find(':')) << row.name;
            EXPECT_NE('\\', names[1][0]) << row.name;
            EXPECT_EQ("kit_sources\\b.bin", names[1].substr(names[1].size() - 17)) << row.name;
            continue;
        }
        EXPECT_EQ(row.expected, names) << row.name;
    }
    // The archive is listed when not excluded; a missing name gets a report line.
    std::vector<std::string> all = Collect("a x.lzh *.*", false, none);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "x.lzh"));
    std::string report;
    EXPECT_TRUE(Collect("a x.lzh \"missing.txt\" ", true, none, &report).empty());
    EXPECT_NE(std::string::npos, report.find("missing.txt")) << report;
    SetCurrentDirectoryA(previous);
}

}  // namespace
