// Garbled members (arj -g): the password is asked in the library's own masked
// dialog, once per command and again when it fails a member; a wrong or
// cancelled password leaves nothing under the member's name, and the password
// never reaches the report or the trace.
#include <gtest/gtest.h>

#include "archivers/arj/arj_password_ids.h"
#include "archivers/zip/zip_password_ids.h"
#include "tests/archivers/arj_library.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/support/test_paths.h"

// The ZIP tests' dialog answerer recognises a password dialog by its edit.
static_assert(IDC_ARJ_PASSWORD_EDIT == IDC_ZIP_PASSWORD_EDIT, "the password answerer finds the edit by its number");

namespace {

const char* const kPassword = "Kagi-2026";

// The dialog tests run in a process of their own: after some of the other
// archiver tests of this program, Wine refuses to create any window in the
// test thread (CreateWindowEx fails with ERROR_INVALID_HANDLE, even for a
// plain static control), which would fail or hang these tests for reasons
// that are not theirs. The parent starts this program again for them alone.
const char* const kChildVariable = "ARJ_PASSWORD_TEST_CHILD";

bool InChild() {
    char value[8] = "";
    return GetEnvironmentVariableA(kChildVariable, value, sizeof value) > 0;
}

// Runs this test program for the dialog tests alone; their exit code.
DWORD RunDialogTestsInChild() {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string line = std::string("\"") + program + "\" --gtest_filter=ArjPassword.*";
    SetEnvironmentVariableA(kChildVariable, "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    if (!started) return 0xFFFFFFFFu;
    WaitForSingleObject(process.hProcess, 300000);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(ArjPasswordProcess, DialogTestsPassInAProcessOfTheirOwn) {
    if (InChild()) GTEST_SKIP();
    EXPECT_EQ(0u, RunDialogTestsInChild());
}

class ArjPassword : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InChild()) GTEST_SKIP() << "run by ArjPasswordProcess";
        ASSERT_TRUE(unarj_.Loaded());
        root_ = MakeScratchFolder(std::string("arj_pw_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        corpus_ = root_ + "corpus\\";
        CreateDirectoryA(corpus_.c_str(), nullptr);
        WriteTree(corpus_, {{"plain.txt", TextLikeData(40000, 7), false}, {"noise.bin", RandomData(9000, 8), false}});
        expected_ = ReadTree(corpus_);
        archive_ = root_ + "garbled.arj";
        ASSERT_TRUE(RunArj(corpus_, std::string("a -y -m1 -g") + kPassword + " '" + UnixPath(archive_) + "'"));
        trace_ = root_ + "trace.txt";
        SetEnvironmentVariableA("ARCHIVER_TRACE", trace_.c_str());
    }
    void TearDown() override {
        if (InChild()) SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    }
    int Extract(const std::string& destination, std::string* report) {
        return unarj_.Run("x -jyc -p " + Quoted(archive_) + " " + Quoted(destination) + " *.*", report);
    }
    void ExpectPasswordNowhere(const std::string& report) {
        std::string trace;
        ReadWholeFile(trace_, &trace);
        EXPECT_EQ(std::string::npos, report.find(kPassword)) << report;
        EXPECT_EQ(std::string::npos, trace.find(kPassword)) << trace;
    }
    UnarjLibrary unarj_;
    std::string root_, corpus_, archive_, trace_;
    std::vector<TreeFile> expected_;
};

TEST_F(ArjPassword, TheRightPasswordIsAskedOnceAndExtractsEverything) {
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unarj_.List(archive_, &members));
    ASSERT_EQ(2u, members.size());
    EXPECT_NE(0u, members[0].flag & 1u);  // Garbled.

    PasswordAnswers answers({kPassword, kPassword});
    std::string destination = root_ + "out\\";
    std::string report;
    EXPECT_EQ(0, Extract(destination, &report)) << report;
    EXPECT_EQ(1u, answers.asked);
    std::vector<TreeFile> got = ReadTree(destination);
    ASSERT_EQ(expected_.size(), got.size()) << report;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(expected_[i].contents == got[i].contents) << got[i].name;

    EXPECT_EQ(0, unarj_.Run("t " + Quoted(archive_), &report)) << report;
    EXPECT_EQ(2u, answers.asked);
    ExpectPasswordNowhere(report);
}

TEST_F(ArjPassword, WrongOrCancelledPasswordsLeaveNothing) {
    struct Row {
        const char* name;
        std::vector<std::string> answers;
        size_t asked;
    } rows[] = {
        // Three tries for the first member; then the list is used up and the
        // dialog cancelled, after which nothing is asked again.
        {"wrong three times", {"wrong1", "wrong2", "wrong3"}, 4},
        {"cancelled", {""}, 1},
    };
    for (const Row& row : rows) {
        std::string destination = root_ + "out\\";
        RunUnixCommand("rm -rf '" + UnixPath(destination) + "'");
        CreateDirectoryA(destination.c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(destination + "plain.txt", "a good file"));
        PasswordAnswers answers(row.answers);
        std::string report;
        EXPECT_EQ(ArcErrorPassword, Extract(destination, &report)) << row.name << "\n" << report;
        EXPECT_EQ(row.asked, answers.asked) << row.name;
        std::vector<TreeFile> got = ReadTree(destination);
        ASSERT_EQ(1u, got.size()) << row.name << "\n" << report;
        EXPECT_EQ("a good file", got[0].contents) << row.name;
    }
}

TEST_F(ArjPassword, ChecksNeverAskAndTheCommandLineTakesNoPassword) {
    PasswordAnswers answers({});
    EXPECT_TRUE(unarj_.checkArchive(archive_.c_str(), 2));
    EXPECT_EQ(0u, answers.asked);

    std::string report;
    EXPECT_EQ(ArcErrorNotSupported,
              unarj_.Run(std::string("x -g") + kPassword + " " + Quoted(archive_) + " " + Quoted(root_ + "cl\\") + " *.*",
                         &report));
    EXPECT_EQ(0u, answers.asked);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root_ + "cl\\plain.txt").c_str()));
    ExpectPasswordNowhere(report);
    std::string trace;
    ReadWholeFile(trace_, &trace);
    EXPECT_NE(std::string::npos, trace.find("x -g***")) << trace;
}

}  // namespace
