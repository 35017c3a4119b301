// Version texts, the missing-component text and line-break expansion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drivers/component_status.h"
#include "drivers/driver_messages.h"
#include "drivers/result_text.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

TEST(VersionText, ArchiverFormPutsThePointAfterTheFirstDigit) {
    struct Row { unsigned version; const char* text; } rows[] = {
        {0, "0.00"}, {5, "0.05"}, {58, "0.58"}, {100, "1.00"}, {123, "1.23"},
        {999, "9.99"}, {1234, "1.234"}, {65535, "6.5535"},
    };
    for (const Row& row : rows) {
        char text[32];
        memset(text, '#', sizeof text);
        FormatArchiverVersion(row.version, text, sizeof text);
        EXPECT_STREQ(text, row.text) << "version " << row.version;
    }
}

TEST(VersionText, ZipForms) {
    struct Row { unsigned version; const char* text; } rows[] = {
        {231, "2.31"}, {5, "0.05"}, {100, "1.00"}, {1234, "12.34"},
    };
    for (const Row& row : rows) {
        char text[32];
        FormatZipjVersion(row.version, text, sizeof text);
        EXPECT_STREQ(text, row.text) << "Zip32j.dll version " << row.version;
    }
    char text[32];
    FormatZpVersion(2, 3, 0, text, sizeof text);
    EXPECT_STREQ(text, "2.30");
}

TEST(VersionText, AbsentComponentShowsDashes) {
    MarkComponentPresent(ComponentCab32, "1.23");
    EXPECT_STREQ(ComponentVersionText(ComponentCab32), "1.23");
    MarkComponentAbsent(ComponentCab32);
    EXPECT_STREQ(ComponentVersionText(ComponentCab32), "----");
}

static const char Sentence[] = "が起動中に移動または削除された可能性があるので処理できません";

TEST(MissingComponent, TextNamesTheComponentInQuotes) {
    char text[MissingComponentTextCapacity];
    FormatMissingComponentText("unlha32.dll", text, sizeof text);
    EXPECT_EQ(std::string(text), std::string("\"unlha32.dll\"\n") + Sentence);
}

TEST(MissingComponent, LongNamesAreCutBeforeTheClosingQuote) {
    struct Row { const char* label; std::string name; } rows[] = {
        {"ascii 300", std::string(300, 'a')},
        {"double-byte 150", [] { std::string s; for (int i = 0; i < 150; ++i) s += "表"; return s; }()},
    };
    for (const Row& row : rows) {
        char text[MissingComponentTextCapacity + 8];
        memset(text, '#', sizeof text);
        FormatMissingComponentText(row.name.c_str(), text, MissingComponentTextCapacity);
        std::string shown = text;
        EXPECT_LT(shown.size(), MissingComponentTextCapacity) << row.label;
        EXPECT_EQ(text[MissingComponentTextCapacity], '#') << row.label << ": written past the text";
        std::string ending = std::string("\"\n") + Sentence;
        ASSERT_GE(shown.size(), ending.size()) << row.label;
        EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending) << row.label;
        std::string name = shown.substr(1, shown.size() - ending.size() - 1);
        EXPECT_EQ(row.name.compare(0, name.size(), name), 0) << row.label << ": not a prefix of the name";
        EXPECT_EQ(name.size() % 2, row.label[0] == 'd' ? 0u : name.size() % 2)
            << row.label << ": half a double-byte character";
    }
}

TEST(MissingComponent, MessageBoxHasTheSeriousWarningCaption) {
    DialogRobot robot;
    robot.AnswerEverything();
    ReportMissingComponent(nullptr, "Rar.exe(or Default.sfx)");
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "超警告");
    EXPECT_EQ(robot.Seen()[0].text, std::string("\"Rar.exe(or Default.sfx)\"\n") + Sentence);
}

TEST(DriverMessages, TestVerdictAndUnsupportedTests) {
    DialogRobot robot;
    robot.AnswerEverything();
    ShowTestVerdict(nullptr, 1);
    ShowTestVerdict(nullptr, 0);
    ShowTestNotSupported(nullptr);
    ShowAceTestNotSupported(nullptr);
    ASSERT_EQ(robot.Seen().size(), 4u) << robot.Describe();
    struct Row { const char* caption; const char* text; } rows[] = {
        {"検査結果", "書庫は正常です"}, {"検査結果", "書庫は異常です"},
        {"お知らせ", "現在未対応です"}, {"検査結果", "ACE書庫の検査は未対応です"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(robot.Seen()[i].caption, rows[i].caption) << "box " << i;
        EXPECT_EQ(robot.Seen()[i].text, rows[i].text) << "box " << i;
    }
}

TEST(LineBreaks, LoneLineFeedsBecomeCrLf) {
    struct Row { const char* label; const char* in; const char* out; } rows[] = {
        {"a LF b LF", "a\nb\n", "a\r\nb\r\n"},
        {"already CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"mixed", "a\r\nb\nc", "a\r\nb\r\nc"},
        {"leading LF", "\nx", "\r\nx"},
        {"LF LF", "\n\n", "\r\n\r\n"},
        {"lone CR kept", "a\rb", "a\rb"},
        {"empty", "", ""},
        {"double-byte", "表\nソ\n", "表\r\nソ\r\n"},
    };
    for (const Row& row : rows) {
        char text[64];
        strcpy(text, row.in);
        EXPECT_TRUE(ExpandLineBreaks(text, sizeof text)) << row.label;
        EXPECT_STREQ(text, row.out) << row.label;
    }
}

TEST(LineBreaks, TextThatOutgrowsTheBufferEndsWithAWholeLine) {
    struct Row { const char* label; const char* in; size_t capacity; bool fits; const char* out; } rows[] = {
        {"exact fit", "a\nb\n", 7, true, "a\r\nb\r\n"},
        {"one short: the last LF has no room", "a\nb\n", 6, false, "a\r\nb"},
        {"a line after the break cannot fit", "a\nbcd", 6, false, "a"},
        {"the first LF has no room", "abcd\n", 6, false, "abcd"},
    };
    for (const Row& row : rows) {
        char text[32];
        memset(text, '#', sizeof text);
        strcpy(text, row.in);
        std::string beyond(text + row.capacity, sizeof text - row.capacity);
        EXPECT_EQ(ExpandLineBreaks(text, row.capacity), row.fits) << row.label;
        EXPECT_STREQ(text, row.out) << row.label;
        EXPECT_EQ(std::string(text + row.capacity, sizeof text - row.capacity), beyond)
            << row.label << ": written past the capacity";
    }
}

TEST(LineBreaks, FullBufferOfLineFeedsIsCutWithoutOverrun) {
    const size_t capacity = 65536;
    std::string buffer(capacity + 16, '#');
    memset(&buffer[0], '\n', capacity - 1);
    buffer[capacity - 1] = '\0';
    EXPECT_FALSE(ExpandLineBreaks(&buffer[0], capacity));
    std::string text = buffer.c_str();
    EXPECT_LE(text.size(), capacity - 1);
    EXPECT_EQ(text.size() % 2, 0u);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(buffer.substr(capacity), std::string(16, '#'));
}

TEST(CaptureFile, LargerThanTheBufferIsCutAfterAWholeCharacter) {
    std::string folder = MakeScratchFolder("capture_cut");
    std::string content = "a";
    for (int i = 0; i < 20; ++i) content += "表";  // 1 + 40 bytes.
    ASSERT_TRUE(WriteWholeFile(folder + "_console_", content));
    char text[12];
    memset(text, '#', sizeof text);
    bool cut = false;
    ASSERT_TRUE(ReadCaptureFile((folder + "_console_").c_str(), text, 11, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::string(text), "a表表表表");  // 10 bytes allowed: the half character goes.
    EXPECT_EQ(text[11], '#');
}

TEST(CaptureFile, UnopenableFileShowsNothing) {
    std::string folder = MakeScratchFolder("capture_missing");
    DialogRobot robot;
    char text[256] = "untouched";
    ShowResultText(nullptr, text, sizeof text, (folder + "no_such_file").c_str());
    EXPECT_TRUE(robot.Seen().empty()) << robot.Describe();
}

TEST(CaptureFile, ShownWithCrLfInTheResultDialog) {
    std::string folder = MakeScratchFolder("capture_shown");
    ASSERT_TRUE(WriteWholeFile(folder + "_console_", "a\nb\n"));
    std::string edited;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        edited = WindowText(GetDlgItem(dialog, 1219));
        return IDOK;
    });
    char text[65536];
    ShowResultText(nullptr, text, sizeof text, (folder + "_console_").c_str());
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "処理結果");
    EXPECT_EQ(edited, "a\r\nb\r\n");
}

TEST(FailureText, CodeThenReportCutAfterAWholeLine) {
    const std::string head = "処理中にエラーが発生しました(コード 0x8005)";
    std::string manyLines;
    for (int i = 0; i < 400; ++i) manyLines += "member" + std::to_string(i) + ".txt: the data is damaged\r\n";
    const struct {
        const char* name;
        const char* report;
        size_t capacity;
    } rows[] = {
        {"no report", "", FailureTextCapacity},
        {"short report", "a.txt: the data is damaged, not extracted.\r\n", FailureTextCapacity},
        {"thousands of lines", manyLines.c_str(), FailureTextCapacity},
        {"room for the sentence only", "x.txt: skipped\r\n", head.size() + 3},
    };
    for (const auto& row : rows) {
        char text[FailureTextCapacity + 1];
        memset(text, '#', sizeof text);
        FormatFailureText(0x8005, row.report, text, row.capacity);
        EXPECT_EQ(text[row.capacity], '#') << row.name << ": nothing written past the capacity";
        std::string shown = text;
        EXPECT_LT(shown.size(), row.capacity) << row.name;
        EXPECT_EQ(shown.compare(0, head.size(), head), 0) << row.name << ": " << shown;
        std::string report = row.report;
        if (row.capacity < head.size() + 8 || report.empty()) {
            EXPECT_EQ(shown, head) << row.name;
        } else if (report.size() < 1500) {
            EXPECT_EQ(shown, head + "\r\n\r\n" + report) << row.name;
        } else {
            // Whole lines, then the mark that more followed.
            std::string tail = shown.substr(head.size() + 4);
            EXPECT_EQ(report.compare(0, tail.size() - 2, tail, 0, tail.size() - 2), 0) << row.name;
            EXPECT_EQ(tail.substr(tail.size() - 4), "\r\n…") << row.name;
        }
    }
}
