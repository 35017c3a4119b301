// unzip32.dll and passwords across a whole command: one Cancel ends it, wrong
// passwords are asked again at most three times per archive, a right one
// serves every following member; WinZip AES data that fails its
// authentication leaves nothing under the member's name.
#include <gtest/gtest.h>

#include "archivers/common/archiver_api.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_fixtures.h"

namespace {

class ZipLibraryEncryption : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadZipLibraries(&libraries)); }
    void TearDown() override { FreeZipLibraries(&libraries); }
    ZipLibraries libraries;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

const int MemberCount = 5;

std::string MemberText(int i) { return CompressibleText(3000 + 1000 * i); }

// Makes `archive` from m1.txt ... m5.txt with 7-Zip's options (a password option included).
void MakeArchive(const std::string& root, const std::string& archive, const std::string& options) {
    std::string src = root + "src\\";
    for (int i = 1; i <= MemberCount; ++i) ASSERT_TRUE(PutFile(src, "m" + std::to_string(i) + ".txt", MemberText(i)));
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(src)) + " && 7zz a -tzip -bd -bso0 " + options + " " +
                             ShellQuote(UnixPath(archive)) + " m1.txt m2.txt m3.txt m4.txt m5.txt"),
              0);
}

}  // namespace

TEST_F(ZipLibraryEncryption, OnePasswordBudgetPerCommandAndCancelEndsIt) {
    std::string root = MakeScratchFolder("zip_password_budget");
    struct Archive {
        const char* name;
        std::string options;
    } archives[] = {{"ZipCrypto", "-psecret -mem=ZipCrypto"}, {"AES-256", "-psecret -mem=AES256"}};
    struct Case {
        const char* name;
        std::vector<std::string> answers;  // "" presses Cancel.
        size_t asked;
        int result;
        size_t written;
    };
    std::vector<Case> cases = {
        {"right password, asked once for all", {"secret"}, 1, 0, MemberCount},
        {"wrong, then right", {"bad", "secret"}, 2, 0, MemberCount},
        {"three wrong end the asking", {"bad1", "bad2", "bad3", "secret"}, 3, ArcErrorPassword, 0},
        {"cancelled", {""}, 1, ArcErrorPassword, 0},
        {"wrong, then cancelled", {"bad", ""}, 2, ArcErrorPassword, 0},
    };
    int index = 0;
    for (const Archive& a : archives) {
        std::string archive = root + a.name + std::string(".zip");
        MakeArchive(root + a.name + "\\", archive, a.options);
        for (const Case& c : cases) {
            for (const char* command : {"-x1", "-t"}) {
                std::string label = std::string(a.name) + ", " + c.name + ", " + command;
                std::string dest = root + "out" + std::to_string(index++) + "\\";
                PasswordAnswers answers(c.answers);
                std::string report;
                std::string line = std::string(command) + " " + Quote(archive) + (command[1] == 'x' ? " " + Quote(dest) : "");
                EXPECT_EQ(RunCommand(libraries.UnZip, line, &report), c.result) << label << "\n" << report;
                EXPECT_EQ(answers.asked, c.asked) << label << "\n" << report;
                if (command[1] == 'x') {
                    EXPECT_EQ(FilesBelow(dest).size(), c.written) << label << "\n" << report;
                }
                if (c.answers.back().empty()) {
                    EXPECT_NE(report.find("cancelled"), std::string::npos) << label;
                }
                for (const std::string& answer : c.answers)
                    if (!answer.empty()) {
                        EXPECT_EQ(report.find(answer), std::string::npos) << label;
                    }
            }
        }
    }
}

TEST_F(ZipLibraryEncryption, MembersWithDifferentPasswordsAndACancelHalfWay) {
    // m1 and m3 under "first", m2 under "second", m4 without a password (AES,
    // whose verifier tells the passwords apart for certain).
    std::string root = MakeScratchFolder("zip_password_mixed");
    std::string src = root + "src\\";
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(PutFile(src, "m" + std::to_string(i) + ".txt", MemberText(i)));
    std::string archive = ShellQuote(UnixPath(root + "mixed.zip"));
    std::string add = "7zz a -tzip -bd -bso0 -mem=AES256 ";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(src)) + " && " + add + "-pfirst " + archive + " m1.txt && " + add +
                             "-psecond " + archive + " m2.txt && " + add + "-pfirst " + archive + " m3.txt && " +
                             "7zz a -tzip -bd -bso0 " + archive + " m4.txt"),
              0);
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        size_t asked;
        int result;
        std::vector<std::string> written;
    };
    std::vector<Case> cases = {
        {"each password when it is needed", {"first", "second", "first"}, 3, 0, {"m1.txt", "m2.txt", "m3.txt", "m4.txt"}},
        // The members after the cancelled one are not written, m4 neither.
        {"cancel at the second member", {"first", ""}, 2, ArcErrorPassword, {"m1.txt"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string dest = root + "out" + std::to_string(index++) + "\\";
        PasswordAnswers answers(c.answers);
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(root + "mixed.zip") + " " + Quote(dest), &report), c.result)
            << c.name << "\n" << report;
        EXPECT_EQ(answers.asked, c.asked) << c.name;
        EXPECT_EQ(FilesBelow(dest), c.written) << c.name << "\n" << report;
        for (const std::string& name : FilesBelow(dest)) {
            std::string got;
            ASSERT_TRUE(ReadWholeFile(dest + name, &got));
            EXPECT_TRUE(got == MemberText(name[1] - '0')) << c.name << ": " << name;
        }
    }
}

TEST_F(ZipLibraryEncryption, AesDataThatFailsItsAuthenticationLeavesNothing) {
    std::string root = MakeScratchFolder("zip_aes_tampered");
    ASSERT_TRUE(PutFile(root + "src\\", "text.txt", CompressibleText(100000)));
    struct Case {
        const char* name;
        std::string options;
        bool ae1;
    } cases[] = {
        {"AE-2 stored", "-mm=Copy", false},
        {"AE-2 deflated", "-mm=Deflate", false},
        {"AE-1 deflated", "-mm=Deflate", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string archive = root + "case" + std::to_string(index) + ".zip";
        ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && 7zz a -tzip -bd -bso0 -psecret -mem=AES256 " +
                                 c.options + " " + ShellQuote(UnixPath(archive)) + " text.txt"),
                  0);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(archive, &bytes));
        if (c.ae1) {
            ASSERT_TRUE(ConvertAesToAe1(&bytes, {{"text.txt", CompressibleText(100000)}}));
        }
        // One bit of the encrypted data changes, just past salt and verifier.
        size_t data = 30 + static_cast<uint8_t>(bytes[26]) + static_cast<uint8_t>(bytes[28]);
        bytes[data + 18 + 10] ^= 0x10;
        ASSERT_TRUE(WriteWholeFile(archive, bytes));

        std::string dest = root + "out" + std::to_string(index++) + "\\";
        ASSERT_TRUE(PutFile(dest, "text.txt", "keep me"));
        for (const char* command : {"-x1", "-t"}) {
            PasswordAnswers answers({"secret", "secret"});
            std::string report;
            std::string line = std::string(command) + " " + Quote(archive) + (command[1] == 'x' ? " " + Quote(dest) : "");
            EXPECT_EQ(RunCommand(libraries.UnZip, line, &report), ArcErrorDataBroken) << c.name << command << "\n" << report;
            EXPECT_NE(report.find("authentication failed"), std::string::npos) << c.name << "\n" << report;
            EXPECT_EQ(answers.asked, 1u) << c.name << command << ": a right password is not asked again";
        }
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(dest + "text.txt", &kept));
        EXPECT_TRUE(kept == "keep me") << c.name;
        EXPECT_EQ(FilesBelow(dest).size(), 1u) << c.name;
    }
}
