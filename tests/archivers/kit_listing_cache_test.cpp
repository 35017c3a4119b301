// What a library remembers about an archive between its calls: answered only
// for the same unchanged file, a listing handed over once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archivers/common/listing_cache.h"
#include "tests/support/test_paths.h"

namespace {

ArcListing* OneMember(const char* name) {
    ArcListing* listing = new ArcListing;
    ArcListedMember member;
    member.name = name;
    listing->members.push_back(member);
    return listing;
}

ArcFileKey KeyOf(const std::string& path) {
    ArcFileKey key;
    EXPECT_TRUE(ArcFileKeyOf(path.c_str(), &key)) << path;
    return key;
}

TEST(KitListingCache, AnswersOnlyForTheSameUnchangedFile) {
    std::string folder = MakeScratchFolder("kit_listing_cache");
    std::string path = folder + "a.arc", other = folder + "b.arc";
    ASSERT_TRUE(WriteWholeFile(path, std::string(10000, 'a')));
    ASSERT_TRUE(WriteWholeFile(other, std::string(10000, 'a')));
    ArcFileKey key;
    EXPECT_FALSE(ArcFileKeyOf((folder + "missing.arc").c_str(), &key));
    EXPECT_FALSE(ArcFileKeyOf(folder.c_str(), &key)) << "a folder is no archive file";

    ArcRememberFile(KeyOf(path), ArcFileVerdicts{1, -1}, OneMember("x.txt"));
    ArcRememberFile(KeyOf(path), ArcFileVerdicts{-1, 0});
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).basic, 1) << "verdicts add up";
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).full, 0);
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(other)).basic, -1) << "same size and contents, another file";
    ArcListing* taken = ArcTakeListing(KeyOf(path));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->members[0].name, "x.txt");
    delete taken;
    EXPECT_EQ(ArcTakeListing(KeyOf(path)), nullptr) << "handed over once";
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).basic, 1) << "the verdicts stay";

    // Rewritten at once with the same size (within the clock tick of the last
    // write, the time may not move): a changed byte at either end is seen.
    struct Change {
        const char* what;
        size_t offset;
    } changes[] = {{"first bytes", 10}, {"last bytes", 9990}};
    for (const Change& change : changes) {
        ASSERT_TRUE(WriteWholeFile(path, std::string(10000, 'a')));
        ArcRememberFile(KeyOf(path), ArcFileVerdicts{1, 1}, OneMember("x.txt"));
        std::string changed(10000, 'a');
        changed[change.offset] = 'b';
        ASSERT_TRUE(WriteWholeFile(path, changed));
        EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).basic, -1) << change.what;
        EXPECT_EQ(ArcTakeListing(KeyOf(path)), nullptr) << change.what;
    }
    ASSERT_TRUE(WriteWholeFile(path, std::string(10001, 'a')));
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).basic, -1) << "a longer file";

    // Remembering another file forgets the first; forgetting forgets all.
    ArcRememberFile(KeyOf(path), ArcFileVerdicts{1, 1}, OneMember("x.txt"));
    ArcRememberFile(KeyOf(other), ArcFileVerdicts{0, 0});
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(path)).basic, -1);
    EXPECT_EQ(ArcTakeListing(KeyOf(path)), nullptr);
    ArcForgetFiles();
    EXPECT_EQ(ArcRecallVerdicts(KeyOf(other)).basic, -1);
}

}  // namespace
