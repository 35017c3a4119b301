// unrar32.dll's password dialog: asked once per archive and again only when
// the password is wrong; a wrong or cancelled password leaves nothing behind.
// (This program's tests share one thread; these run before the LZH library's
// tests, after one of which this thread's dialogs no longer open under Wine.)
#include <gtest/gtest.h>
#include <windows.h>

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
        // Cancel ends the command at the first encrypted member.
        {"test_read_format_rar5_encrypted.rar", {""}, {"a.txt"}},
        {"test_read_format_rar5_encrypted_filenames.rar", {""}, {}},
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

}  // namespace
