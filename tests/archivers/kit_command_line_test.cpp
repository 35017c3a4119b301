#include <gtest/gtest.h>

#include "archivers/common/command_line.h"
#include "archivers/common/member_match.h"

namespace {

TEST(KitCommandLine, SplitsTheCommandsTheDriversSend) {
    struct Row {
        const char* name;
        const char* line;
        char command;
        std::vector<std::string> switches;
        const char* archive;
        const char* destination;
        std::vector<std::string> members;
        bool all;
    };
    const Row rows[] = {
        {"extract all", "e -a1 -jyc -x1 \"C:\\in\\a.lzh\" \"C:\\out\\\" *.*", 'e', {"-a1", "-jyc", "-x1"},
         "C:\\in\\a.lzh", "C:\\out\\", {}, true},
        {"extract some", "e -a1 -jyc \"a.lzh\" \"D:\\o\\\" \"docs/x.txt\" \"pkg\\*.*\" ", 'e', {"-a1", "-jyc"},
         "a.lzh", "D:\\o\\", {"docs/x.txt", "pkg\\*.*"}, false},
        {"test", "t \"C:\\a b\\c.lzh\"", 't', {}, "C:\\a b\\c.lzh", "", {}, true},
        {"add", "a -x1 -r2 -a1 -jm2 \"x.lzh\" \"f.txt\" \"dir\\*.*\" ", 'a', {"-x1", "-r2", "-a1", "-jm2"},
         "x.lzh", "", {"f.txt", "dir\\*.*"}, false},
        {"sfx", "s -gw \"x.lzh\" \"C:\\sfx\\\"", 's', {"-gw"}, "x.lzh", "C:\\sfx\\", {}, true},
        {"delete", "d -jyd- \"x.lzh\" \"-not-a-switch\" \"@notalist\" ", 'd', {"-jyd-"}, "x.lzh", "",
         {"-not-a-switch", "@notalist"}, false},
        {"upper-case letter", "E \"x.lzh\"", 'e', {}, "x.lzh", "", {}, true},
        {"switch after names", "e \"x.lzh\" \"o\\\" -x1 a", 'e', {"-x1"}, "x.lzh", "o\\", {"a"}, false},
        {"double dash", "d x.lzh -- -x1", 'd', {}, "x.lzh", "", {"-x1"}, false},
        // 表 is 0x95 0x5C: its second byte is no separator, so "表" is a member here.
        {"shift-jis second byte", "e x.lzh \"\x95\x5C\"", 'e', {}, "x.lzh", "", {"\x95\x5C"}, false},
        {"tabs", "t\t\"x.lzh\"", 't', {}, "x.lzh", "", {}, true},
    };
    for (const Row& row : rows) {
        ArcCommand command;
        std::string error;
        ASSERT_TRUE(ArcParseCommand(row.line, ArcCommandSyntax::CommandLetter, &command, &error))
            << row.name << ": " << error;
        EXPECT_EQ(row.command, command.command) << row.name;
        EXPECT_EQ(row.switches, command.switches) << row.name;
        EXPECT_EQ(row.archive, command.archive) << row.name;
        EXPECT_EQ(row.destination, command.destination) << row.name;
        EXPECT_EQ(row.members, command.members) << row.name;
        EXPECT_EQ(row.all, command.allMembers) << row.name;
    }
}

TEST(KitCommandLine, RefusesBrokenCommands) {
    const char* rows[] = {"", "   ", "-x1", "e", "ex \"a.lzh\"", "e \"a.lzh", "\"e\" a.lzh", "e \"\""};
    for (const char* line : rows) {
        ArcCommand command;
        std::string error;
        EXPECT_FALSE(ArcParseCommand(line, ArcCommandSyntax::CommandLetter, &command, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    ArcCommand command;
    std::string error;
    EXPECT_FALSE(ArcParseCommand(nullptr, ArcCommandSyntax::CommandLetter, &command, &error));
}

TEST(KitCommandLine, SwitchesOnlySyntaxAndSwitchValues) {
    ArcCommand command;
    std::string error;
    ASSERT_TRUE(ArcParseCommand("-x1 -JM2 \"C:\\a.zip\" \"C:\\o\\\" *.*", ArcCommandSyntax::SwitchesOnly,
                                &command, &error));
    EXPECT_EQ(0, command.command);
    EXPECT_EQ("C:\\a.zip", command.archive);
    EXPECT_EQ("C:\\o\\", command.destination);
    EXPECT_TRUE(ArcHasSwitch(command, "-x1"));
    EXPECT_FALSE(ArcHasSwitch(command, "-x"));
    ASSERT_NE(nullptr, ArcSwitchValue(command, "-jm"));
    EXPECT_STREQ("2", ArcSwitchValue(command, "-jm"));
    EXPECT_EQ(nullptr, ArcSwitchValue(command, "-r"));
}

TEST(KitMemberMatch, PatternsAgainstNames) {
    struct Row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        {"*.*", "Makefile", true},
        {"*", "a/b/c", true},
        {"a.txt", "A.TXT", true},
        {"dir/a.txt", "dir\\a.txt", true},
        {"\\dir\\a.txt", "dir/a.txt", true},
        {"a.txt", "dir/a.txt", false},
        {"dir\\*.*", "dir/sub/Makefile", true},
        {"dir\\*.*", "dir/", true},
        {"dir\\*.*", "dirt/x", false},
        {"dir", "dir/x.txt", true},
        {"dir", "dirt/x.txt", false},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.gz", false},
        {"*.txt", "d/a.txt", true},
        {"a?.c", "ab.c", true},
        {"a?.c", "a.c", false},
        {"a?c", "a/c", false},
        // 表 (0x95 0x5C) and ソ (0x83 0x5C): the 0x5C never acts as a separator.
        {"\x95\x5C\\*.*", "\x95\x5C/x", true},
        {"\x95\x5C", "\x95\x5C", true},
        {"\x95", "\x95\x5C", false},
        {"\x83\x5C*", "\x83\x5C\x83\x5C", true},
        // Double-byte letters are not folded: ａ (0x82 0x81) differs from Ａ (0x82 0x60).
        {"\x82\x81", "\x82\x60", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.matches, ArcPatternMatches(row.pattern, row.name)) << row.pattern << " / " << row.name;
}

TEST(KitMemberMatch, ManyStarsEndQuickly) {
    std::string pattern(200, '*');
    pattern += "b";
    std::string name(5000, 'a');
    EXPECT_FALSE(ArcPatternMatches(pattern.c_str(), name.c_str()));
}

TEST(KitMemberMatch, SelectionRemembersWhichNamesMatched) {
    ArcCommand command;
    std::string error;
    ASSERT_TRUE(ArcParseCommand("e x.lzh \"a.txt\" \"nothing\" ", ArcCommandSyntax::CommandLetter, &command,
                                &error));
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    EXPECT_TRUE(ArcSelectMember(&selection, "a.txt"));
    EXPECT_FALSE(ArcSelectMember(&selection, "b.txt"));
    EXPECT_EQ((std::vector<bool>{true, false}), selection.used);
}

}  // namespace
