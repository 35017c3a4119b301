// A failed allocation inside a library's command or listing ends that call with
// ArcErrorOutOfMemory (FALSE or a null handle where there is no error code)
// instead of an exception unwinding into the caller; nothing half-written is
// left under a member's name and the library works normally afterwards.
// ARCHIVER_FAIL_ALLOCATION=N makes the N-th allocation of each exported call fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

struct LibraryCase {
    const char* file;
    const char* prefix;
    const char* archiveName;
    const char* add;      // Adds a.txt and b.txt from the current folder.
    const char* test;
    const char* extract;  // Followed by the destination folder.
};

const LibraryCase Cases[] = {
    {"unlha32.dll", "Unlha", "a.lzh", "a -jm2 %A \"a.txt\" \"b.txt\"", "t %A", "e %A %D *.*"},
    {"cab32.dll", "Cab", "a.cab", "-a -mz %A \"a.txt\" \"b.txt\"", "-t %A", "-x %A %D *.*"},
    {"tar32.dll", "Tar", "a.tgz", "-czf %A \"a.txt\" \"b.txt\"", "-tvf %A", "-xvf %A %D *.*"},
};

std::string Expand(const char* pattern, const std::string& archive, const std::string& destination) {
    std::string text = pattern;
    size_t at;
    while ((at = text.find("%A")) != std::string::npos) text.replace(at, 2, Quoted(archive));
    while ((at = text.find("%D")) != std::string::npos) text.replace(at, 2, Quoted(destination));
    return text;
}

bool EndsWithOutOfMemoryLine(const std::string& report) {
    const std::string line = "not enough memory: the command was stopped\r\n";
    return report.size() >= line.size() && report.compare(report.size() - line.size(), line.size(), line) == 0;
}

struct FailingAllocation {
    explicit FailingAllocation(int n) { SetEnvironmentVariableA("ARCHIVER_FAIL_ALLOCATION", std::to_string(n).c_str()); }
    ~FailingAllocation() { SetEnvironmentVariableA("ARCHIVER_FAIL_ALLOCATION", nullptr); }
};

TEST(KitAllocationFailure, EveryExportAnswersOutOfMemoryAndTheLibraryGoesOn) {
    for (const LibraryCase& c : Cases) {
        SCOPED_TRACE(c.prefix);
        ArchiverLibrary library(c.file, c.prefix);
        ASSERT_TRUE(library.Loaded());
        std::string root = MakeScratchFolder(std::string("alloc_") + c.prefix);
        std::string a(3000, 'a'), b = "second file\r\n";
        ASSERT_TRUE(WriteWholeFile(root + "a.txt", a));
        ASSERT_TRUE(WriteWholeFile(root + "b.txt", b));
        std::string archive = root + c.archiveName;
        std::string report;
        ASSERT_EQ(0, library.RunIn(root, Expand(c.add, archive, ""), &report)) << report;

        int failures = 0;
        for (int n = 1; n <= 40; ++n) {
            SCOPED_TRACE(n);
            std::string out = root + "out" + std::to_string(n) + "\\";
            CreateDirectoryA(out.c_str(), nullptr);
            FailingAllocation failing(n);
            const std::string commands[] = {Expand(c.test, archive, ""), Expand(c.extract, archive, out)};
            for (const std::string& command : commands) {
                int result = library.Run(command, &report);
                if (result == ArcErrorOutOfMemory) {
                    ++failures;
                    EXPECT_TRUE(EndsWithOutOfMemoryLine(report)) << command << "\n" << report;
                } else {
                    EXPECT_EQ(0, result) << command << "\n" << report;
                }
            }
            // What an interrupted extraction left is whole, never a part.
            std::string got;
            if (ReadWholeFile(out + "a.txt", &got)) {
                EXPECT_EQ(a, got);
            }
            if (ReadWholeFile(out + "b.txt", &got)) {
                EXPECT_EQ(b, got);
            }

            library.checkArchive(archive.c_str(), 2);  // FALSE or TRUE, but an answer.
            HARC handle = library.openArchive(nullptr, archive.c_str(), 0);
            if (!handle) {
                ++failures;
                continue;
            }
            ArcMemberInfo member;
            int found = library.findFirst(handle, "*.*", &member);
            while (found == ArcOk) found = library.findNext(handle, &member);
            if (found == ArcErrorOutOfMemory) {
                ++failures;
            } else {
                EXPECT_EQ(ArcNoMoreMembers, found);
            }
            EXPECT_EQ(ArcOk, library.closeArchive(handle));
        }
        EXPECT_GT(failures, 0) << "no allocation failed: the hook is not reached";

        // Afterwards everything works as before: no handle, lock or window is left over.
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(library.List(archive, &members));
        EXPECT_EQ(2u, members.size());
        EXPECT_TRUE(library.checkArchive(archive.c_str(), 2));
        std::string out = root + "after\\";
        EXPECT_EQ(0, library.Run(Expand(c.extract, archive, out), &report)) << report;
        std::string got;
        EXPECT_TRUE(ReadWholeFile(out + "a.txt", &got) && got == a);
    }
}

}  // namespace
