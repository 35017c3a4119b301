// Quoting of console arguments and real runs of a small console tool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "drivers/console_runner.h"
#include "settings/settings.h"
#include "tests/drivers/driver_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

TEST(ConsoleQuoting, EachArgumentIsQuotedForTheCRuntimeRules) {
    struct Row { const char* label; const char* in; const char* out; } rows[] = {
        {"plain", "abc", "\"abc\""},
        {"empty", "", "\"\""},
        {"blank", "a b", "\"a b\""},
        {"embedded quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"backslash before quote", "a\\\"b", "\"a\\\\\\\"b\""},
        {"trailing backslash", "C:\\dir\\", "\"C:\\dir\\\\\""},
        {"two trailing backslashes", "x\\\\", "\"x\\\\\\\\\""},
        {"inner backslashes kept", "C:\\a\\b", "\"C:\\a\\b\""},
        {"percent", "%PATH%", "\"%PATH%\""},
        {"shell characters", "a&b|c^d<e>f", "\"a&b|c^d<e>f\""},
        {"double-byte with 0x5C second byte at the end", "表", "\"表\""},
        {"double-byte then backslash", "ソ\\", "\"ソ\\\\\""},
    };
    for (const Row& row : rows) {
        char quoted[64];
        EXPECT_TRUE(QuoteConsoleArgument(row.in, quoted, sizeof quoted)) << row.label;
        EXPECT_STREQ(quoted, row.out) << row.label;
    }
}

TEST(ConsoleQuoting, DoesNotFitGivesFalseAndEmptyText) {
    struct Row { const char* label; const char* in; size_t capacity; bool fits; } rows[] = {
        {"exact fit", "abc", 6, true},
        {"one short", "abc", 5, false},
        {"doubled backslash one short", "a\\", 5, false},
        {"doubled backslash fits", "a\\", 6, true},
        {"zero capacity", "a", 0, false},
    };
    for (const Row& row : rows) {
        char quoted[16];
        memset(quoted, '#', sizeof quoted);
        EXPECT_EQ(QuoteConsoleArgument(row.in, quoted, row.capacity), row.fits) << row.label;
        if (!row.fits && row.capacity) {
            EXPECT_STREQ(quoted, "") << row.label;
        }
        for (size_t i = row.capacity; i < sizeof quoted; ++i)
            ASSERT_EQ(quoted[i], '#') << row.label << ": byte " << i << " written";
    }
}

// A tool built for the Japanese code page takes the byte after a lead byte
// into its character whatever it is: after a lone lead byte, the backslash of
// an escaped quote or the closing quote would be swallowed and the argument
// would end elsewhere. Such a text is refused; other lone lead bytes pass.
TEST(ConsoleQuoting, LoneLeadByteBeforeAQuoteOrAtTheEndIsRefused) {
    struct Row { const char* label; const char* in; const char* out; } rows[] = {
        {"lead byte at the end", "ab\x81", nullptr},
        {"lead byte before a quote", "a\x81\"b", nullptr},
        {"lead byte before the end after backslashes", "a\\\x9F", nullptr},
        {"lead byte before a slash", "\x84/x", "\"\x84/x\""},
        {"lead byte before a blank", "\xE0 x", "\"\xE0 x\""},
        {"lead byte with 0x5C, then the end", "\x81\\", "\"\x81\\\""},
    };
    for (const Row& row : rows) {
        char quoted[32];
        EXPECT_EQ(QuoteConsoleArgument(row.in, quoted, sizeof quoted), row.out != nullptr) << row.label;
        EXPECT_STREQ(quoted, row.out ? row.out : "") << row.label;
    }
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleMemberList(&arguments, "\"ok.txt\" \"x\x81\"");
    EXPECT_TRUE(arguments.tooLong);
}

TEST(ConsoleQuoting, MemberListBecomesOneArgumentPerName) {
    struct Row { const char* label; const char* list; const char* out; } rows[] = {
        {"bare wildcard", "*.*", "\"*.*\""},
        {"quoted names", "\"a b.txt\" \"dir\\*.*\" ", "\"a b.txt\" \"dir\\*.*\""},
        {"switch-like names", "\"-rf\" \"@list\" ", "\"-rf\" \"@list\""},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        ConsoleArguments arguments;
        StartConsoleArguments(&arguments);
        AddConsoleMemberList(&arguments, row.list);
        EXPECT_FALSE(arguments.tooLong) << row.label;
        EXPECT_STREQ(arguments.text, row.out) << row.label;
    }
}

TEST(ConsoleQuoting, ArgumentsThatDoNotFitAreRefusedWhole) {
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "a");
    std::string huge(ConsoleCommandCapacity, 'x');
    AddConsoleArgument(&arguments, huge.c_str());
    EXPECT_TRUE(arguments.tooLong);
    EXPECT_STREQ(arguments.text, "\"a\"");
}

// Runs echo_args.exe in a scratch program folder.
class ConsoleRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeScratchFolder(std::string("console_") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        CopyText(ProgramFolder, folder_.c_str());
        tool_ = FakesFolder() + "echo_args.exe";
        record_ = folder_ + "record.txt";
        SetEnvironmentVariableA("ECHO_ARGS_RECORD", record_.c_str());
        Settings.BehaviourSettings.ShowResult = 0;
    }
    void TearDown() override {
        SetEnvironmentVariableA("ECHO_ARGS_RECORD", nullptr);
        SetEnvironmentVariableA("ECHO_ARGS_EXIT", nullptr);
        ProgramFolder[0] = '\0';
        Settings.BehaviourSettings.ShowResult = 0;
    }
    std::string RanIn() {
        std::string text;
        if (!ReadWholeFile(record_, &text)) return "";
        size_t open = text.rfind('{'), close = text.rfind('}');
        return open == std::string::npos || close < open ? "" : text.substr(open + 1, close - open - 1);
    }
    std::vector<std::string> Received() {
        std::string text;
        std::vector<std::string> lines;
        if (!ReadWholeFile(record_, &text)) return lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("]\n", start);
            if (end == std::string::npos || text[start] != '[') break;
            lines.push_back(text.substr(start + 1, end - start - 1));
            start = end + 2;
        }
        return lines;
    }
    std::string folder_, tool_, record_;
};

TEST_F(ConsoleRun, ArgumentsArriveUnchanged) {
    const char* sent[] = {
        "a b", "say \"hi\"", "%PATH%", "a&b", "x|y", "^caret", "trail\\", "C:\\dir\\",
        "back\\\\\"q", "", "表", "ソ\\", "--", "-rf", "@list", "<in >out",
    };
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    for (const char* argument : sent) AddConsoleArgument(&arguments, argument);
    DialogRobot robot;
    EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe"), 0);
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
    std::vector<std::string> received = Received();
    ASSERT_EQ(received.size(), sizeof sent / sizeof sent[0]);
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], sent[i]) << "argument " << i;
    EXPECT_EQ(GetFileAttributesA((folder_ + "_console_").c_str()), INVALID_FILE_ATTRIBUTES)
        << "capture file left behind";
}

TEST_F(ConsoleRun, OutputAndErrorsAreShownWhenShowResultIsOne) {
    Settings.BehaviourSettings.ShowResult = 1;
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "one");
    std::string shown;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, 1219));
        return IDOK;
    });
    EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe"), 0);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "処理結果");
    EXPECT_NE(shown.find("[one]\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("echo_args: 1 arguments"), std::string::npos) << shown;
    EXPECT_EQ(GetFileAttributesA((folder_ + "_console_").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ConsoleRun, ToolRunsInTheCurrentFolder) {
    std::string work = folder_ + "work";
    CreateDirectoryA(work.c_str(), nullptr);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(work.c_str());
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe"), 0);
    SetCurrentDirectoryA(previous);
    EXPECT_STRCASEEQ(RanIn().c_str(), work.c_str());
}

TEST_F(ConsoleRun, ExitCodeDecidesTheAnswerAndAFailureIsNeverSilent) {
    struct Row {
        const char* label;
        const char* exitCode;
        DWORD highestSuccessCode;
        uint8_t showResult;
        int32_t answer;
        const char* caption;  // The one window shown, or "" for none.
    } rows[] = {
        {"success", "0", 0, 0, 0, ""},
        {"failure", "3", 0, 0, 3, "警告"},
        {"warning code counted as success", "1", 1, 0, 0, ""},
        {"above the warning codes", "2", 1, 0, 2, "警告"},
        {"code with the high bit", "-1", 0, 0, 1, "警告"},
        {"failure with the result window on", "3", 0, 1, 3, "処理結果"},
    };
    for (const Row& row : rows) {
        SetEnvironmentVariableA("ECHO_ARGS_EXIT", row.exitCode);
        Settings.BehaviourSettings.ShowResult = row.showResult;
        ConsoleArguments arguments;
        StartConsoleArguments(&arguments);
        AddConsoleArgument(&arguments, "word");
        DialogRobot robot;
        robot.AnswerEverything();
        EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe", row.highestSuccessCode),
                  row.answer)
            << row.label;
        if (!*row.caption) {
            EXPECT_TRUE(robot.Seen().empty()) << row.label << ": " << robot.Describe();
        } else {
            ASSERT_EQ(robot.Seen().size(), 1u) << row.label << ": " << robot.Describe();
            EXPECT_EQ(robot.Seen()[0].caption, row.caption) << row.label;
        }
        EXPECT_EQ(GetFileAttributesA((folder_ + "_console_").c_str()), INVALID_FILE_ATTRIBUTES) << row.label;
    }
}

TEST_F(ConsoleRun, FailureMessageNamesTheCodeAndShowsTheOutput) {
    SetEnvironmentVariableA("ECHO_ARGS_EXIT", "7");
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "word");
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe"), 7);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    const std::string& text = robot.Seen()[0].text;
    EXPECT_NE(text.find("0x7"), std::string::npos) << text;
    EXPECT_NE(text.find("[word]"), std::string::npos) << text;
    EXPECT_NE(text.find("echo_args: 1 arguments"), std::string::npos) << text;
}

TEST_F(ConsoleRun, MissingToolShowsTheMessageWithTheGivenName) {
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    AddConsoleArgument(&arguments, "x");
    DialogRobot robot;
    robot.AnswerEverything();
    std::string missing = folder_ + "Rar.exe";
    EXPECT_EQ(ConsoleRunner(nullptr, missing.c_str(), arguments, "Rar.exe"), 1);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "超警告");
    EXPECT_EQ(robot.Seen()[0].text.compare(0, 10, "\"Rar.exe\"\n"), 0) << robot.Describe();
    EXPECT_EQ(GetFileAttributesA((folder_ + "_console_").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ConsoleRun, CommandTooLongIsRefusedWithoutStarting) {
    ConsoleArguments arguments;
    StartConsoleArguments(&arguments);
    std::string huge(ConsoleCommandCapacity - 8, 'x');
    AddConsoleArgument(&arguments, huge.c_str());  // Fits the arguments, not the whole command.
    ASSERT_FALSE(arguments.tooLong);
    DialogRobot robot;
    robot.AnswerEverything();
    EXPECT_EQ(ConsoleRunner(nullptr, tool_.c_str(), arguments, "echo_args.exe"), 1);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "警告");
    EXPECT_EQ(GetFileAttributesA(record_.c_str()), INVALID_FILE_ATTRIBUTES) << "the tool ran";
}
