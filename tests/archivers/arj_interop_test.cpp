// Archives made by Debian's arj are listed, tested and extracted exactly: every
// method, folders, Shift-JIS names whose second byte is 0x5C, empty files and
// folders, volume sets, self-extracting programs; 7-Zip's reading of the same
// archives agrees with the source tree.
#include <gtest/gtest.h>

#include <map>

#include "tests/archivers/arj_library.h"
#include "tests/support/test_paths.h"

namespace {

// 表示.txt and the folder ソ: both characters end in the byte 0x5C.
const char* const kSjisFile = "\x95\x5C\x8E\xA6.txt";
const char* const kSjisFolder = "\x83\x5C";

std::vector<TreeFile> Corpus() {
    return {
        {"text.txt", TextLikeData(150000, 1), false},
        {"empty.txt", "", false},
        {kSjisFile, "shift-jis name", false},
        {"d", "", true},
        {"d\\sub", "", true},
        {"d\\sub\\nested.txt", TextLikeData(3000, 2), false},
        {std::string("d\\") + kSjisFolder, "", true},
        {std::string("d\\") + kSjisFolder + "\\x.bin", RandomData(70000, 3), false},
        {"d\\emptydir", "", true},
    };
}

class ArjInterop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(unarj_.Loaded());
        root_ = MakeScratchFolder(std::string("arj_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Names with Shift-JIS bytes on the Linux side are beyond Wine's reach:
        // what an earlier run left goes from the Linux side.
        RunUnixCommand("rm -rf '" + UnixPath(root_) + "'/*");
        corpus_ = root_ + "corpus\\";
        CreateDirectoryA(corpus_.c_str(), nullptr);
        WriteTree(corpus_, Corpus());
        expected_ = ReadTree(corpus_);
        RunUnixCommand("rm -rf '" + UnixPath(corpus_) + "'");
        CreateDirectoryA(corpus_.c_str(), nullptr);
        WriteShiftJisTree(corpus_, Corpus());
    }
    // Extracts everything with the driver's command and compares with the corpus.
    void ExpectExtractsCorpus(const std::string& archive, const std::string& row) {
        std::string destination = root_ + "out_" + row + "\\";
        std::string report;
        EXPECT_EQ(0, unarj_.Run("x -jyc -p " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report))
            << row << "\n" << report;
        std::vector<TreeFile> got = ReadTree(destination);
        ASSERT_EQ(expected_.size(), got.size()) << row << "\n" << report;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(expected_[i].name, got[i].name) << row;
            EXPECT_EQ(expected_[i].isFolder, got[i].isFolder) << row << ": " << got[i].name;
            EXPECT_TRUE(expected_[i].contents == got[i].contents) << row << ": " << got[i].name;
        }
    }
    UnarjLibrary unarj_;
    std::string root_, corpus_;
    std::vector<TreeFile> expected_;
};

TEST_F(ArjInterop, EveryMethodListsTestsAndExtracts) {
    for (int method = 0; method <= 4; ++method) {
        std::string row = "m" + std::to_string(method);
        std::string archive = root_ + row + ".arj";
        // -a1 takes folders in as entries of their own, so empty ones come back.
        ASSERT_TRUE(RunArj(corpus_, "a -y -r -a1 -m" + std::to_string(method) + " '" + UnixPath(archive) + "'")) << row;
        EXPECT_TRUE(unarj_.checkArchive(archive.c_str(), 1)) << row;
        EXPECT_TRUE(unarj_.checkArchive(archive.c_str(), 2)) << row;

        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(unarj_.List(archive, &members)) << row;
        std::map<std::string, const ArcMemberInfo*> byName;
        for (const ArcMemberInfo& member : members) byName[member.fileName] = &member;
        EXPECT_EQ(expected_.size(), members.size()) << row;
        for (const TreeFile& file : expected_) {
            std::string name = SlashName(file.name) + (file.isFolder ? "/" : "");
            auto found = byName.find(name);
            ASSERT_NE(byName.end(), found) << row << ": " << name;
            EXPECT_EQ(file.contents.size(), found->second->uncompressedSize) << row << ": " << name;
            EXPECT_EQ(file.isFolder, found->second->attribute[3] == 'd') << row << ": " << name;
            EXPECT_EQ(ArcOsUnix, found->second->osType) << row;
        }
        const ArcMemberInfo* text = byName["text.txt"];
        EXPECT_EQ("-arj" + std::to_string(method) + "-", std::string(text->method)) << row;
        if (method > 0) {
            EXPECT_LT(text->ratio, 600) << row;
        }
        EXPECT_NE(0, text->date) << row;

        std::string report;
        EXPECT_EQ(0, unarj_.Run("t " + Quoted(archive), &report)) << row << "\n" << report;
        EXPECT_NE(std::string::npos, report.find("no errors")) << row << "\n" << report;
        ExpectExtractsCorpus(archive, row);

        // 7-Zip reads the same archive into the same tree (names as stored bytes).
        std::string seven = root_ + "7z_" + row;
        EXPECT_EQ(0, RunUnixCommand("7zz x -y -o'" + UnixPath(seven) + "' '" + UnixPath(archive) +
                                    "' >/dev/null 2>&1 && diff -r '" + UnixPath(corpus_) + "' '" + UnixPath(seven) +
                                    "' >/dev/null"))
            << row;
    }
}

TEST_F(ArjInterop, ExtractWithoutFoldersAndChosenMembers) {
    std::string archive = root_ + "a.arj";
    ASSERT_TRUE(RunArj(corpus_, "a -y -r -m2 '" + UnixPath(archive) + "'"));
    std::string destination = root_ + "flat\\";
    std::string report;
    std::string sjisMember = std::string("d/") + kSjisFolder + "/x.bin";
    EXPECT_EQ(0, unarj_.Run("e -jyc -p " + Quoted(archive) + " " + Quoted(destination) + " \"d\\sub\\*.*\" " +
                                Quoted(sjisMember) + " ",
                            &report))
        << report;
    std::vector<TreeFile> got = ReadTree(destination);
    ASSERT_EQ(2u, got.size()) << report;
    EXPECT_EQ("nested.txt", got[0].name);
    EXPECT_TRUE(got[0].contents == TextLikeData(3000, 2));
    EXPECT_EQ("x.bin", got[1].name);
    EXPECT_TRUE(got[1].contents == RandomData(70000, 3));

    EXPECT_EQ(ArcErrorNoMatch, unarj_.Run("e " + Quoted(archive) + " " + Quoted(destination) + " \"nothing.txt\"", &report));
    EXPECT_NE(std::string::npos, report.find("nothing.txt: no such member")) << report;
}

TEST_F(ArjInterop, VolumeSetsAndAMissingVolume) {
    // Volumes of 50 KB: text.txt and x.bin each span volumes; method 1 and stored.
    for (int method : {0, 1}) {
        std::string row = "m" + std::to_string(method);
        std::string archive = root_ + "v" + row + ".arj";
        ASSERT_TRUE(RunArj(corpus_, "a -y -r -a1 -v50K -m" + std::to_string(method) + " '" + UnixPath(archive) + "'")) << row;
        std::string second = root_ + "v" + row + ".a01";
        ASSERT_EQ(GetFileAttributesA(second.c_str()) != INVALID_FILE_ATTRIBUTES, true) << row;
        EXPECT_TRUE(unarj_.checkArchive(archive.c_str(), 2)) << row;
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(unarj_.List(archive, &members)) << row;
        EXPECT_EQ(expected_.size(), members.size()) << row;
        for (const ArcMemberInfo& member : members) {
            if (std::string(member.fileName) == "text.txt") {
                EXPECT_EQ(150000u, member.uncompressedSize) << row;
            }
        }
        std::string report;
        EXPECT_EQ(0, unarj_.Run("t " + Quoted(archive), &report)) << row << "\n" << report;
        ExpectExtractsCorpus(archive, "volumes_" + row);
    }

    // Without the second volume: a clear error, and the member it continues is not left half-written.
    std::string archive = root_ + "vm1.arj";
    std::string second = root_ + "vm1.a01";
    ASSERT_TRUE(MoveFileA(second.c_str(), (second + ".away").c_str()));
    EXPECT_FALSE(unarj_.checkArchive(archive.c_str(), 1));
    std::vector<ArcMemberInfo> members;
    EXPECT_TRUE(unarj_.List(archive, &members));
    std::string destination = root_ + "missing\\";
    std::string report;
    int result = unarj_.Run("x -jyc -p " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report);
    EXPECT_NE(0, result);
    EXPECT_NE(std::string::npos, report.find("vm1.a01 is missing")) << report;
    for (const TreeFile& file : ReadTree(destination)) {
        // What was extracted is whole; the member that needed the lost volume is not there.
        auto original = std::find_if(expected_.begin(), expected_.end(),
                                     [&](const TreeFile& e) { return e.name == file.name; });
        ASSERT_NE(expected_.end(), original) << file.name;
        EXPECT_TRUE(original->contents == file.contents) << file.name;
    }
}

// arj on Linux stores the UTF-8 bytes of its names; they are written under
// their real names, also those the code page cannot spell.
TEST_F(ArjInterop, Utf8NamesOfArjOnLinux) {
    std::string source = root_ + "utf8\\";
    std::string archive = root_ + "utf8.arj";
    ASSERT_EQ(0, RunUnixCommand("mkdir -p '" + UnixPath(source) + "' && cd '" + UnixPath(source) +
                                "' && printf accent > \"$(printf 'r\\303\\251sum\\303\\251.txt')\"" +
                                " && printf kana > \"$(printf '\\343\\201\\202.txt')\"" +
                                " && arj a -y '" + UnixPath(archive) + "' >/dev/null 2>&1"));
    std::string destination = root_ + "utf8_out\\";
    std::string report;
    EXPECT_EQ(0, unarj_.Run("x -jyc -p " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report)) << report;
    EXPECT_EQ(0, RunUnixCommand("cd '" + UnixPath(destination) + "' && [ \"$(cat \"$(printf 'r\\303\\251sum\\303\\251.txt')\")\" = accent ]" +
                                " && [ \"$(cat \"$(printf '\\343\\201\\202.txt')\")\" = kana ]"))
        << report;
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unarj_.List(archive, &members));
    std::vector<std::string> names;
    for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("r_sum_.txt", names[0]);  // é the code page cannot spell; あ it can.
    EXPECT_EQ("\x82\xA0.txt", names[1]);
}

// ARJ on Unix stores Unix times, every other host local MS-DOS times (the
// hand-made archive); both are listed as local MS-DOS times and restored.
TEST_F(ArjInterop, TimesAreKept) {
    std::string source = root_ + "times\\";
    std::string archive = root_ + "times.arj";
    ASSERT_EQ(0, RunUnixCommand("mkdir -p '" + UnixPath(source) + "' && cd '" + UnixPath(source) +
                                "' && printf x > old.txt && touch -d '2024-03-15 10:20:30' old.txt && arj a -y '" +
                                UnixPath(archive) + "' >/dev/null 2>&1"));
    std::string handMade = root_ + "dos.arj";
    ASSERT_TRUE(WriteWholeFile(handMade, HandMadeArchive({{"dos.txt", "y"}})));
    struct Row {
        std::string archive, name;
        uint16_t date, time;
    } rows[] = {
        {archive, "old.txt", (2024 - 1980) << 9 | 3 << 5 | 15, 10 << 11 | 20 << 5 | 30 / 2},
        {handMade, "dos.txt", 0x5A21, 0x6000},  // 2025-01-01 12:00:00
    };
    for (const Row& row : rows) {
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(unarj_.List(row.archive, &members)) << row.name;
        ASSERT_EQ(1u, members.size()) << row.name;
        EXPECT_EQ(row.date, members[0].date) << row.name;
        EXPECT_EQ(row.time, members[0].time) << row.name;
        std::string destination = root_ + "times_out\\";
        EXPECT_EQ(0, unarj_.Run("x " + Quoted(row.archive) + " " + Quoted(destination) + " *.*")) << row.name;
        HANDLE file = CreateFileA((destination + row.name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << row.name;
        FILETIME written, local;
        GetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
        WORD date = 0, time = 0;
        FileTimeToLocalFileTime(&written, &local);
        FileTimeToDosDateTime(&local, &date, &time);
        EXPECT_EQ(row.date, date) << row.name;
        EXPECT_EQ(row.time, time) << row.name;
    }
}

TEST_F(ArjInterop, SelfExtractingProgram) {
    std::string archive = root_ + "sfx.exe";
    ASSERT_TRUE(RunArj(corpus_, "a -y -r -a1 -je -m1 '" + UnixPath(root_ + "sfx") + "'"));
    // arj names the program after the archive, with or without ".exe".
    if (GetFileAttributesA(archive.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ASSERT_TRUE(MoveFileA((root_ + "sfx").c_str(), archive.c_str()) ||
                    MoveFileA((root_ + "sfx.arj").c_str(), archive.c_str()));
    }
    EXPECT_TRUE(unarj_.checkArchive(archive.c_str(), 2));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unarj_.List(archive, &members));
    EXPECT_EQ(expected_.size(), members.size());
    ExpectExtractsCorpus(archive, "sfx");
}

}  // namespace
