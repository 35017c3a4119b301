// unrar32.dll's password dialog: asked once per archive and again only when
// the password is wrong; a wrong or cancelled password leaves nothing behind.
// (This program's tests share one thread; these run before the LZH library's
// tests, after one of which this thread's dialogs no longer open under Wine.)
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"
#include "tests/archivers/rar_hand_made.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/support/test_paths.h"

namespace {

class UnrarPassword : public ::testing::Test {
protected:
    ArchiverLibrary unrar{"unrar32.dll", "Unrar"};
    void SetUp() override { ASSERT_TRUE(unrar.Loaded()); }
    std::string Fixture(const std::string& name) { return RarFixtureFolder() + name; }
    int Extract(const std::string& archive, const std::string& folder, std::string* report = nullptr) {
        return unrar.Run("-x -u \"" + archive + "\" \"" + folder + "\" *.*", report);
    }
};

TEST_F(UnrarPassword, PasswordsAreAskedOnceAndAgainOnlyWhenWrong) {
    std::string out = MakeScratchFolder("rar_password");
    std::string report;
    RarPasswordAnswers answers({"password", "password2"});
    EXPECT_EQ(Extract(Fixture("test_read_format_rar5_encrypted.rar"), out, &report), 0) << report;
    EXPECT_EQ(answers.asked, 2u);
    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(report.find("password"), std::string::npos) << report;
}

TEST_F(UnrarPassword, WrongOrCancelledPasswordsLeaveNothing) {
    struct Case {
        const char* archive;
        std::vector<std::string> answers;
        std::vector<std::string> files;
    } cases[] = {
        // RAR 5 says at once that a password is wrong; three tries, then the member fails.
        {"test_read_format_rar5_encrypted.rar", {"wrong", "wrong", "wrong"}, {"a.txt", "c.txt"}},
        // RAR 4 has no check value: the CRC shows it, and the output is discarded.
        {"test_read_format_rar4_encrypted.rar", {"wrong", "wrong", "wrong"}, {"a.txt", "c.txt"}},
        // Cancel ends the command at the first encrypted member.
        {"test_read_format_rar5_encrypted.rar", {""}, {"a.txt"}},
        {"test_read_format_rar5_encrypted_filenames.rar", {""}, {}},
        // An encryption record on a member whose data is cut short.
        {"test_read_format_rar5_only_crypt_exfld.rar", {""}, {}},
    };
    for (const Case& c : cases) {
        std::string out = MakeScratchFolder("rar_wrong_password");
        std::string report;
        RarPasswordAnswers answers(c.answers);
        EXPECT_EQ(Extract(Fixture(c.archive), out, &report), 0x8015) << c.archive << "\n" << report;
        EXPECT_EQ(FilesBelow(out), c.files) << c.archive << "\n" << report;
    }
}

TEST_F(UnrarPassword, EncryptedHeadersAskBeforeListing) {
    std::vector<ArcMemberInfo> members;
    {
        RarPasswordAnswers answers({"password"});
        ASSERT_TRUE(unrar.List(Fixture("test_read_format_rar5_encrypted_filenames.rar"), &members));
        EXPECT_EQ(answers.asked, 1u);
    }
    EXPECT_EQ(members.size(), 4u);
    RarPasswordAnswers cancel({""});
    EXPECT_FALSE(unrar.List(Fixture("test_read_format_rar5_encrypted_filenames.rar"), &members));
}

// Pakelo lists an archive and then extracts it, two calls: the password that
// opened the encrypted names for the listing serves the command that follows
// on the same file, once.
TEST_F(UnrarPassword, ThePasswordOfAListingServesTheNextCommandOnce) {
    const std::string archive = Fixture("test_read_format_rar5_encrypted_filenames.rar");
    std::vector<ArcMemberInfo> members;
    {
        RarPasswordAnswers answers({"password"});
        ASSERT_TRUE(unrar.List(archive, &members));
        EXPECT_EQ(answers.asked, 1u);
    }
    std::string out = MakeScratchFolder("rar_password_listed");
    std::string report;
    {
        RarPasswordAnswers answers({""});
        EXPECT_EQ(Extract(archive, out, &report), 0) << report;
        EXPECT_EQ(answers.asked, 0u);
    }
    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // Taken by that command: the next one asks again.
    out = MakeScratchFolder("rar_password_listed_again");
    RarPasswordAnswers cancel({""});
    EXPECT_EQ(Extract(archive, out, &report), 0x8015) << report;
    EXPECT_EQ(cancel.asked, 1u);
    EXPECT_TRUE(FilesBelow(out).empty());
}

TEST_F(UnrarPassword, EncryptedFixturesExtractWithTheirPasswords) {
    const std::string a = "a.txt", b = "b.txt", c = "c.txt", d = "d.txt";
    const std::map<std::string, uint32_t> abcd = {
        {a, 0xEE5A6E55}, {b, 0xA9FA1485}, {c, 0x949A3D35}, {d, 0x26BAE125}};
    const std::map<std::string, uint32_t> foobar = {{"foo.txt", 0xA6AD865C}, {"bar.txt", 0xCD90E2BE}};
    struct Case {
        const char* archive;
        std::vector<std::string> answers;
        std::map<std::string, uint32_t> files;
        size_t asked;
    } cases[] = {
        // b.txt and d.txt have passwords of their own: the second is asked when the first fails.
        {"test_read_format_rar4_encrypted.rar", {"password", "password2"}, abcd, 2},
        {"test_read_format_rar5_encrypted.rar", {"password", "password2"}, abcd, 2},
        // One password for the whole archive, asked once.
        {"test_read_format_rar4_encrypted_filenames.rar", {"password"}, abcd, 1},
        {"test_read_format_rar4_solid_encrypted.rar", {"password"}, abcd, 1},
        {"test_read_format_rar4_solid_encrypted_filenames.rar", {"password"}, abcd, 1},
        {"test_read_format_rar5_encrypted_filenames.rar", {"password"}, abcd, 1},
        {"test_read_format_rar5_solid_encrypted.rar", {"password"}, abcd, 1},
        {"test_read_format_rar5_solid_encrypted_filenames.rar", {"password"}, abcd, 1},
        {"test_read_format_rar_encryption_data.rar", {"12345678"}, foobar, 1},
        {"test_read_format_rar_encryption_header.rar", {"12345678"}, foobar, 1},
        {"test_read_format_rar_encryption_partially.rar", {"12345678"}, foobar, 1},
    };
    for (const Case& row : cases) {
        std::string out = MakeScratchFolder("rar_password_fixture");
        std::string report;
        RarPasswordAnswers answers(row.answers);
        EXPECT_EQ(Extract(Fixture(row.archive), out, &report), 0) << row.archive << "\n" << report;
        EXPECT_EQ(answers.asked, row.asked) << row.archive;
        std::map<std::string, uint32_t> found;
        for (const std::string& name : FilesBelow(out)) {
            std::string data;
            ReadWholeFile(out + name, &data);
            found[name] = TestCrc32(data);
        }
        EXPECT_EQ(found, row.files) << row.archive << "\n" << report;
    }
}

}  // namespace
