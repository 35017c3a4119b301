// A library's basic check reads every header and keeps its listing for the
// OpenArchive that follows: the listing must be that of the file as it is
// when it is listed, whatever happened to it after the check.
#include <gtest/gtest.h>

#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> Names(const ArchiverLibrary& library, const std::string& archive) {
    std::vector<ArcMemberInfo> members;
    std::vector<std::string> names;
    if (!library.List(archive, &members)) return {"(no handle)"};
    for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
    return names;
}

struct ReuseCase {
    const char* file;
    const char* prefix;
    const char* extension;
};

TEST(ListingReuse, TheListingAfterACheckIsThatOfTheFileAsItIsNow) {
    std::string folder = MakeScratchFolder("listing_reuse");
    // Two archives of the same size, one member each: one.txt and two.txt.
    std::string lzhOne = Level0Member("one.txt", "-lh0-", "abcd", "abcd") + std::string(1, '\0');
    std::string lzhTwo = Level0Member("two.txt", "-lh0-", "wxyz", "wxyz") + std::string(1, '\0');
    ASSERT_TRUE(WriteWholeFile(folder + "one.lzh", lzhOne));
    ASSERT_TRUE(WriteWholeFile(folder + "two.lzh", lzhTwo));
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) +
                             " && printf abcd > one.txt && printf wxyz > two.txt"
                             " && zip -qX one.zip one.txt && zip -qX two.zip two.txt && rm one.txt two.txt"),
              0);
    const ReuseCase cases[] = {{"unlha32.dll", "Unlha", ".lzh"}, {"unzip32.dll", "UnZip", ".zip"}};
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.prefix);
        ArchiverLibrary library(c.file, c.prefix);
        ASSERT_TRUE(library.Loaded());
        std::string one, two;
        ASSERT_TRUE(ReadWholeFile(folder + "one" + c.extension, &one));
        ASSERT_TRUE(ReadWholeFile(folder + "two" + c.extension, &two));
        ASSERT_EQ(one.size(), two.size());
        std::string archive = folder + "a" + c.extension;

        ASSERT_TRUE(WriteWholeFile(archive, one));
        EXPECT_TRUE(library.checkArchive(archive.c_str(), 1));
        EXPECT_EQ(Names(library, archive), std::vector<std::string>{"one.txt"});
        EXPECT_EQ(Names(library, archive), std::vector<std::string>{"one.txt"}) << "listed again without a check";

        // Replaced between the check and the listing, at once and with the same size.
        EXPECT_TRUE(library.checkArchive(archive.c_str(), 1));
        ASSERT_TRUE(WriteWholeFile(archive, two));
        EXPECT_EQ(Names(library, archive), std::vector<std::string>{"two.txt"});

        // Cut short after the check: refused or listed as it is now, never as it was.
        ASSERT_TRUE(WriteWholeFile(archive, one));
        EXPECT_TRUE(library.checkArchive(archive.c_str(), 1));
        ASSERT_TRUE(WriteWholeFile(archive, one.substr(0, one.size() / 2)));
        EXPECT_FALSE(library.checkArchive(archive.c_str(), 1));
        std::vector<std::string> afterCheck = Names(library, archive);
        EXPECT_NE(afterCheck, std::vector<std::string>{"one.txt"});
        EXPECT_EQ(Names(library, archive), afterCheck) << "the same without the check before it";
        EXPECT_FALSE(library.checkArchive(archive.c_str(), 2));
    }
}

}  // namespace
