// Archives written by unlha32.dll: every method lists and extracts byte for
// byte with lhasa and 7-Zip; adding replaces members of the same name; deleting
// removes exactly the named members; a failed rewrite leaves the old archive.
#include <gtest/gtest.h>

#include <map>

#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

const char* const kSjisFile = "\x95\x5C\x8E\xA6.txt";  // 表示.txt

std::vector<TreeFile> Corpus() {
    return {
        {"text.txt", TextLikeData(200000, 11), false},
        {"empty.txt", "", false},
        {kSjisFile, TextLikeData(700, 12), false},
        {"d", "", true},
        {"d\\sub", "", true},
        {"d\\sub\\nested.txt", TextLikeData(5000, 13), false},
        {"d\\sub\\random.bin", RandomData(30000, 14), false},
        // Members larger than the writer's buffer: it is written out while the
        // member is coded, cut back for the next method and patched in the file.
        {"d\\sub\\large.txt", TextLikeData(1500000, 15), false},
        {"d\\sub\\noise.bin", RandomData(600000, 16), false},
        {"d\\emptydir", "", true},
    };
}

// The member list as the compress operation sends it: quoted names and folders as dir\*.*.
const std::string kMemberList = std::string("\"text.txt\" \"empty.txt\" \"") + kSjisFile + "\" \"d\\*.*\" ";

// Every file of `expected` is in `folder` with the same contents; the Shift-JIS
// file is found on the Unix side under `sjisTail` (printf escapes).
void ExpectExtracted(const std::vector<TreeFile>& expected, const std::string& folder, const std::string& corpus,
                     const std::string& sjisTail, const std::string& tag) {
    EXPECT_EQ(0, RunUnixCommand("cmp \"$(printf '" + UnixPath(folder) + sjisTail + "')\" '" + UnixPath(corpus) +
                                kSjisFile + "'"))
        << tag;
    for (const TreeFile& file : expected) {
        if (file.name == kSjisFile) continue;
        std::string path = folder + file.name;
        if (file.isFolder) {
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << tag << ": " << file.name;
            continue;
        }
        std::string contents;
        EXPECT_TRUE(ReadWholeFile(path, &contents) && contents == file.contents) << tag << ": " << file.name;
    }
}

std::map<std::string, ArcMemberInfo> ListByName(const UnlhaLibrary& unlha, const std::string& archive) {
    std::vector<ArcMemberInfo> members;
    unlha.List(archive, &members);
    std::map<std::string, ArcMemberInfo> byName;
    for (const ArcMemberInfo& member : members) byName[member.fileName] = member;
    return byName;
}

// Runs a command with the current folder set to `folder`, as Pakelo does for adding.
int RunIn(const UnlhaLibrary& unlha, const std::string& folder, const std::string& command, std::string* report) {
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder.c_str());
    int result = unlha.Run(command, report);
    SetCurrentDirectoryA(previous);
    return result;
}

TEST(UnlhaWrite, EveryMethodExtractsWithLhasaAnd7Zip) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_write_methods");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    WriteTree(corpus, Corpus());
    std::vector<TreeFile> expected = ReadTree(corpus);
    struct Row {
        char letter;
        std::vector<std::string> textMethods;  // What the compressible file may get.
    };
    const Row rows[] = {
        {'0', {"-lh0-"}}, {'1', {"-lh1-"}}, {'2', {"-lh5-"}}, {'3', {"-lh6-"}}, {'4', {"-lh7-"}},
        {'a', {"-lh5-", "-lh6-", "-lh7-"}},
    };
    for (const Row& row : rows) {
        std::string tag = std::string("-jm") + row.letter;
        std::string archive = root + "m" + row.letter + ".lzh";
        std::string report;
        ASSERT_EQ(0, RunIn(unlha, corpus, "a -x1 -r2 -a1 -jm" + std::string(1, row.letter) + " " + Quoted(archive) +
                                              " " + kMemberList,
                           &report))
            << tag << "\n" << report;

        std::map<std::string, ArcMemberInfo> members = ListByName(unlha, archive);
        ASSERT_EQ(expected.size(), members.size()) << tag << "\n" << report;
        std::string textMethod = members["text.txt"].method;
        EXPECT_NE(row.textMethods.end(), std::find(row.textMethods.begin(), row.textMethods.end(), textMethod))
            << tag << ": " << textMethod;
        // Compression that does not help is replaced by storing.
        EXPECT_STREQ("-lh0-", members["d/sub/random.bin"].method) << tag;
        EXPECT_STREQ("-lh0-", members["d/sub/noise.bin"].method) << tag;
        EXPECT_STREQ("-lh0-", members["empty.txt"].method) << tag;
        EXPECT_STREQ("-lhd-", members["d/emptydir/"].method) << tag;
        EXPECT_TRUE(unlha.checkArchive(archive.c_str(), 2)) << tag;

        std::string byLhasa = root + "lhasa_" + row.letter + "\\";
        std::string by7zip = root + "7zz_" + row.letter + "\\";
        CreateDirectoryA(byLhasa.c_str(), nullptr);
        EXPECT_EQ(0, RunUnixCommand("lhasa tq " + UnixPath(archive) + " >/dev/null 2>&1")) << tag;
        EXPECT_EQ(0, RunUnixCommand("cd '" + UnixPath(byLhasa) + "' && lhasa xq '" + UnixPath(archive) +
                                    "' >/dev/null 2>&1"))
            << tag;
        // 7-Zip reads no -lh1- (the adaptive-Huffman method): lhasa is the peer there.
        bool sevenZipReads = row.letter != '1';
        if (sevenZipReads) {
            EXPECT_EQ(0, RunUnixCommand("7zz x -y -o'" + UnixPath(by7zip) + "' '" + UnixPath(archive) +
                                        "' >/dev/null 2>&1"))
                << tag;
        }
        // Neither tool knows Shift-JIS: lhasa writes the name's bytes unchanged as
        // a Unix name, 7-Zip takes its 0x5C for a separator. Those names are no
        // UTF-8, so Wine cannot show them: that file is compared on the Unix side.
        ExpectExtracted(expected, byLhasa, corpus, "\\225\\134\\216\\246.txt", tag + " lhasa");
        if (sevenZipReads) ExpectExtracted(expected, by7zip, corpus, "\\225/\\216\\246.txt", tag + " 7zz");
    }
}

TEST(UnlhaWrite, AddReplacesMembersOfTheSameName) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_write_replace");
    std::string source = root + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(source + "a.txt", "first a"));
    ASSERT_TRUE(WriteWholeFile(source + "b.txt", "first b"));
    std::string archive = root + "x.lzh";
    std::string report;
    ASSERT_EQ(0, RunIn(unlha, source, "a -x1 -r2 -a1 -jm0 " + Quoted(archive) + " *.*", &report)) << report;
    ASSERT_TRUE(WriteWholeFile(source + "a.txt", "second a, longer"));
    ASSERT_TRUE(WriteWholeFile(source + "c.txt", "c"));
    ASSERT_EQ(0, RunIn(unlha, source, "a -x1 -r2 -a1 -jm0 " + Quoted(archive) + " \"A.TXT\" \"c.txt\" ", &report))
        << report;
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(unlha.List(archive, &members));
    ASSERT_EQ(3u, members.size());
    EXPECT_STREQ("a.txt", members[0].fileName);
    EXPECT_EQ(16u, members[0].uncompressedSize);
    EXPECT_STREQ("b.txt", members[1].fileName);
    EXPECT_STREQ("c.txt", members[2].fileName);
    // The archive itself is never added, even when it lies among the sources.
    std::string inside = source + "self.lzh";
    ASSERT_EQ(0, RunIn(unlha, source, "a -x1 -r2 -a1 -jm0 " + Quoted(inside) + " *.*", &report)) << report;
    ASSERT_TRUE(unlha.List(inside, &members));
    for (const ArcMemberInfo& member : members) EXPECT_STRNE("self.lzh", member.fileName);
    // No temporary file is left beside the archives.
    for (const TreeFile& file : ReadTree(root))
        EXPECT_TRUE(file.name.find(".tmp") == std::string::npos && file.name.find("arc") != 0) << file.name;
}

TEST(UnlhaWrite, DeleteRemovesOnlyTheNamedMembers) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_write_delete");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    WriteTree(corpus, Corpus());
    std::string archive = root + "x.lzh";
    std::string report;
    ASSERT_EQ(0, RunIn(unlha, corpus, "a -x1 -r2 -a1 -jm0 " + Quoted(archive) + " " + kMemberList, &report));
    ASSERT_EQ(0, unlha.Run("d -jyd- " + Quoted(archive) + " \"text.txt\" \"d/sub/*.*\" ", &report)) << report;
    std::map<std::string, ArcMemberInfo> members = ListByName(unlha, archive);
    std::vector<std::string> names;
    for (const auto& entry : members) names.push_back(entry.first);
    std::vector<std::string> expected = {"d/", "d/emptydir/", "empty.txt", kSjisFile};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);
    EXPECT_EQ(0, RunUnixCommand("lhasa tq " + UnixPath(archive) + " >/dev/null 2>&1"));

    // A name that is not there: an error, and the archive stays byte for byte.
    std::string before, after;
    ASSERT_TRUE(ReadWholeFile(archive, &before));
    EXPECT_NE(0, unlha.Run("d -jyd- " + Quoted(archive) + " \"nothing.txt\" ", &report));
    ASSERT_TRUE(ReadWholeFile(archive, &after));
    EXPECT_TRUE(before == after);
    // Deleting every member leaves an empty archive, not a missing one.
    ASSERT_EQ(0, unlha.Run("d -jyd- " + Quoted(archive) + " \"d\" \"empty.txt\" \"" + kSjisFile + "\" ", &report))
        << report;
    std::vector<ArcMemberInfo> left;
    EXPECT_TRUE(unlha.List(archive, &left));
    EXPECT_TRUE(left.empty());
}

TEST(UnlhaWrite, FailedRewritesLeaveTheOldFile) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_write_failures");
    std::string source = root + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(source + "a.txt", "a"));
    struct Row {
        const char* name;
        std::string bytes;
        std::string command;
    };
    std::string damaged = Level0Member("a.txt", "-lh0-", "abc", "abc");
    damaged = damaged.substr(0, damaged.size() - 2);
    const Row rows[] = {
        {"add to a damaged archive", damaged, "a -x1 -r2 -a1 -jm0 \"%s\" \"a.txt\" "},
        {"add to a file that is no archive", "plain text", "a -x1 -r2 -a1 -jm0 \"%s\" \"a.txt\" "},
        {"add nothing that exists", Level0Member("a.txt", "-lh0-", "a", "a") + std::string(1, '\0'),
         "a -x1 -r2 -a1 -jm0 \"%s\" \"missing.txt\" "},
        {"delete from a damaged archive", damaged, "d -jyd- \"%s\" \"a.txt\" "},
        {"unknown method switch", Level0Member("a.txt", "-lh0-", "a", "a") + std::string(1, '\0'),
         "a -x1 -r2 -a1 -jm9 \"%s\" \"a.txt\" "},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string archive = root + "r" + std::to_string(index++) + ".lzh";
        ASSERT_TRUE(WriteWholeFile(archive, row.bytes));
        std::string command = row.command;
        command.replace(command.find("%s"), 2, archive);
        std::string report;
        EXPECT_NE(0, RunIn(unlha, source, command, &report)) << row.name;
        EXPECT_FALSE(report.empty()) << row.name;
        std::string after;
        ASSERT_TRUE(ReadWholeFile(archive, &after)) << row.name;
        EXPECT_TRUE(after == row.bytes) << row.name;
    }
    // Adding nothing to an archive that does not exist creates no file.
    std::string report;
    EXPECT_NE(0, RunIn(unlha, source, "a -x1 -r2 -a1 -jm0 " + Quoted(root + "new.lzh") + " \"missing\" ", &report));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "new.lzh").c_str()));
    for (const TreeFile& file : ReadTree(root))
        EXPECT_TRUE(file.isFolder || (file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".lzh") ||
                    file.name.compare(0, 4, "src\\") == 0)
            << "left behind: " << file.name;
}

}  // namespace

namespace {

TEST(UnlhaWrite, TimesAndAttributesSurviveTheRoundTrip) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_write_times");
    std::string source = root + "src\\";
    CreateDirectoryA(source.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(source + "old.txt", "from 2001"));
    ASSERT_TRUE(WriteWholeFile(source + "locked.txt", "read-only"));
    SYSTEMTIME when = {2001, 2, 0, 3, 4, 5, 6, 0};  // 2001-02-03 04:05:06 UTC.
    FILETIME stamp;
    SystemTimeToFileTime(&when, &stamp);
    HANDLE file = CreateFileA((source + "old.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetFileTime(file, nullptr, nullptr, &stamp);
    CloseHandle(file);
    SetFileAttributesA((source + "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    std::string archive = root + "x.lzh";
    std::string report;
    ASSERT_EQ(0, RunIn(unlha, source, "a -x1 -r2 -a1 -jm2 " + Quoted(archive) + " *.*", &report)) << report;
    std::map<std::string, ArcMemberInfo> members = ListByName(unlha, archive);
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&stamp, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    EXPECT_EQ(date, members["old.txt"].date);
    EXPECT_EQ(time, members["old.txt"].time);
    EXPECT_EQ('r', members["locked.txt"].attribute[0]);

    std::string destination = root + "out\\";
    ASSERT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((destination + "old.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(0, CompareFileTime(&stamp, &data.ftLastWriteTime));
    EXPECT_NE(0u, GetFileAttributesA((destination + "locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    // Extracting again over the read-only copy replaces it.
    EXPECT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*", &report))
        << report;
    SetFileAttributesA((destination + "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((source + "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
