// The pieces of start-up that need no window: the program's folders, the work
// folder's atom and the text of a command line handed over by a second start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/command_handover.h"
#include "app/startup.h"
#include "settings/settings.h"

TEST(ProgramFolders, CutAfterTheLastRealBackslash) {
    struct Case {
        const char* name;
        const char* programPath;
        const char* programFolder;
    };
    // "表" and "ソ" end in the byte 0x5C, which is not a backslash there.
    const Case cases[] = {
        {"plain", "C:\\Tools\\Pakelo\\Pakelo.exe", "C:\\Tools\\Pakelo\\"},
        {"trail byte in the file name", "C:\\Tools\\表.exe", "C:\\Tools\\"},
        {"trail byte ends the folder", "C:\\ソ\\Pakelo.exe", "C:\\ソ\\"},
        {"trail byte ends the path", "C:\\Tools\\表", "C:\\Tools\\"},
        {"root", "C:\\Pakelo.exe", "C:\\"},
    };
    for (const Case& c : cases) {
        SetProgramFolders(c.programPath);
        EXPECT_STREQ(ProgramFolder, c.programFolder) << c.name;
        EXPECT_EQ(std::string(ConfigFolder), std::string(c.programFolder) + "config\\") << c.name;
    }
}

// Releases the atoms a test took, also when it fails half-way.
struct HeldAtoms {
    std::vector<ATOM> atoms;
    ~HeldAtoms() {
        for (ATOM atom : atoms) GlobalDeleteAtom(atom);
    }
};

TEST(WorkFolder, TakesTheFirstNameNoAtomHolds) {
    SetProgramFolders("C:\\Pakelo\\Pakelo.exe");
    ASSERT_EQ(GlobalFindAtomA("tmp\\"), 0) << "another instance holds tmp\\";
    HeldAtoms held;
    const char* expected[] = {"tmp\\", "tmp~0\\", "tmp~1\\", "tmp~2\\"};
    for (const char* name : expected) {
        ATOM atom = ReserveWorkFolder();
        ASSERT_NE(atom, 0) << name;
        held.atoms.push_back(atom);
        EXPECT_EQ(std::string(WorkFolder), std::string("C:\\Pakelo\\") + name);
        EXPECT_EQ(GlobalFindAtomA(name), atom) << name;
    }
    // A gap left by an instance that ended is taken again first.
    GlobalDeleteAtom(held.atoms[1]);
    held.atoms.erase(held.atoms.begin() + 1);
    held.atoms.push_back(ReserveWorkFolder());
    EXPECT_STREQ(WorkFolder, "C:\\Pakelo\\tmp~0\\");
    WorkFolderAtom = 0;
}

TEST(CommandHandover, ReceiverBoundsTheTextByItsSize) {
    struct Case {
        const char* name;
        const char* data;
        DWORD size;
        std::string expected;
    };
    // The byte after each block is not zero, so reading past the size shows.
    static const char block[] = "o# \"C:\\a b\\c.lzh\"XYZ";
    const Case cases[] = {
        {"terminated, as a second start sends it", "o# x\0YZ", 5, "o# x"},
        {"no terminating zero", block, 17, "o# \"C:\\a b\\c.lzh\""},
        {"size cuts inside the text", block, 4, "o# \""},
        {"zero before the end of the block", "ab\0cd", 5, "ab"},
        {"empty block", block, 0, ""},
        {"Shift-JIS text", "o# 表示", 8, "o# 表示"},
    };
    for (const Case& c : cases) {
        COPYDATASTRUCT data = {0, c.size, (void*)c.data};
        EXPECT_EQ(HandedOverText(&data), c.expected) << c.name;
    }
    COPYDATASTRUCT noData = {0, 10, nullptr};
    EXPECT_EQ(HandedOverText(&noData), "") << "size without data";
    EXPECT_EQ(HandedOverText(nullptr), "") << "no block";
}
