// Archives made by jlha (another implementation) are listed and extracted
// exactly: every header level, the static-Huffman methods, Shift-JIS names
// whose second byte is 0x5C, nested and empty folders, empty files.
#include <gtest/gtest.h>

#include <map>

#include "tests/archivers/unlha_library.h"
#include "tests/support/test_paths.h"

namespace {

// 表示.txt and the folder ソ: both characters end in the byte 0x5C.
const char* const kSjisFile = "\x95\x5C\x8E\xA6.txt";
const char* const kSjisFolder = "\x83\x5C";

// Folders come before what they hold and carry empty contents, which is why the listing test can
// expect size 0 for them.
std::vector<TreeFile> Corpus() {
    return {
        {"text.txt", TextLikeData(60000, 1), false},
        {"empty.txt", "", false},
        {kSjisFile, "shift-jis name", false},
        {"d", "", true},
        {"d\\sub", "", true},
        {"d\\sub\\nested.txt", TextLikeData(3000, 2), false},
        {std::string("d\\") + kSjisFolder, "", true},
        {std::string("d\\") + kSjisFolder + "\\x.bin", RandomData(5000, 3), false},
        {"d\\emptydir", "", true},
    };
}

// Turns the separators of a Shift-JIS path into '/'. A lead byte (0x81-0x9F or 0xE0-0xFC) is
// copied together with the byte after it, so a second byte of 0x5C is not mistaken for a
// separator: in "d\", 0x83 0x5C, "\x.bin" only the first and last 0x5C change. A lead byte at the
// very end is copied alone, since substr stops at the end of the string.
std::string Slashes(const std::string& name) {
    std::string result;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            result += name.substr(i, 2);
            ++i;
        } else {
            result += name[i] == '\\' ? '/' : name[i];
        }
    }
    return result;
}

// Runs the same round trip for nine archives, header levels 0 to 2 by methods 5 to 7: pack with
// jlha, check, list, extract, compare with the source tree.
TEST(UnlhaJlha, ListsAndExtractsEveryLevelAndMethod) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_jlha");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    WriteTree(corpus, Corpus());
    // Read back from disk rather than taken from Corpus(), so both sides of the final comparison
    // come from ReadTree and can be matched by index.
    std::vector<TreeFile> expected = ReadTree(corpus);

    for (int level = 0; level <= 2; ++level) {
        for (int method = 5; method <= 7; ++method) {
            std::string row = "level " + std::to_string(level) + " -lh" + std::to_string(method) + "-";
            std::string archive = root + "l" + std::to_string(level) + "m" + std::to_string(method) + ".lzh";
            // The digits select the row: level 2 with method 7 runs "jlha a2o7". Changing into the
            // corpus first makes the stored names relative to it.
            ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(corpus) + "' && LC_ALL=ja_JP.UTF-8 jlha a" + std::to_string(level) + "o" +
                                        std::to_string(method) + " '" + UnixPath(archive) + "' * >/dev/null 2>&1"))
                << row;
            EXPECT_TRUE(unlha.checkArchive(archive.c_str(), 1)) << row;
            // Mode 2 is the stricter check: the damaged-archive test expects mode 1 to accept a
            // wrong data CRC and mode 2 to refuse it.
            EXPECT_TRUE(unlha.checkArchive(archive.c_str(), 2)) << row;

            std::vector<ArcMemberInfo> members;
            ASSERT_TRUE(unlha.List(archive, &members)) << row;
            // The map points into members, so that vector must not change while the map is in use.
            std::map<std::string, const ArcMemberInfo*> byName;
            for (const ArcMemberInfo& member : members) byName[member.fileName] = &member;
            for (const TreeFile& file : expected) {
                // The library lists folders with a trailing slash, so "d\sub" is looked up as
                // "d/sub/".
                std::string name = Slashes(file.name) + (file.isFolder ? "/" : "");
                auto found = byName.find(name);
                ASSERT_NE(byName.end(), found) << row << ": " << name;
                EXPECT_EQ(file.contents.size(), found->second->uncompressedSize) << row << ": " << name;
                if (file.isFolder) {
                    EXPECT_STREQ("-lhd-", found->second->method) << row << ": " << name;
                }
            }
            // Only the large text file is checked for its method, as an archiver may store empty
            // or incompressible files without compression. The loop above has already proved the
            // entry exists; otherwise operator[] would insert a null pointer.
            EXPECT_EQ("-lh" + std::to_string(method) + "-", std::string(byName["text.txt"]->method)) << row;
            EXPECT_LT(byName["text.txt"]->ratio, 500) << row;

            std::string destination = root + "out_" + std::to_string(level) + std::to_string(method) + "\\";
            std::string report;
            EXPECT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(destination) + " *.*",
                                   &report))
                << row << "\n" << report;
            std::vector<TreeFile> extracted = ReadTree(destination);
            // Catches extra or lost entries, and must stop the test because the loop below indexes
            // both lists.
            ASSERT_EQ(expected.size(), extracted.size()) << row << "\n" << report;
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(expected[i].name, extracted[i].name) << row;
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing tens of thousands of
                // bytes.
                EXPECT_TRUE(expected[i].contents == extracted[i].contents) << row << ": " << expected[i].name;
            }
        }
    }
}

// One archive serves four extractions with different destinations or selections, each into its own
// folder so that earlier output cannot hide a failure.
TEST(UnlhaJlha, ExtractsWithoutFoldersAndBySelection) {
    UnlhaLibrary unlha;
    ASSERT_TRUE(unlha.Loaded());
    std::string root = MakeScratchFolder("unlha_jlha_select");
    std::string corpus = root + "corpus\\";
    CreateDirectoryA(corpus.c_str(), nullptr);
    WriteTree(corpus, Corpus());
    std::string archive = root + "a.lzh";
    ASSERT_EQ(0, RunUnixCommand("cd '" + UnixPath(corpus) + "' && LC_ALL=ja_JP.UTF-8 jlha a2o5 '" + UnixPath(archive) +
                                "' * >/dev/null 2>&1"));

    // Without -x1 every file lands in the destination itself, and no folder is made.
    std::string flat = root + "flat\\";
    ASSERT_EQ(0, unlha.Run("e -a1 -jyc " + Quoted(archive) + " " + Quoted(flat) + " *.*"));
    std::vector<std::string> names;
    // The added backslash makes a folder created by mistake show up as a mismatch.
    for (const TreeFile& file : ReadTree(flat)) names.push_back(file.name + (file.isFolder ? "\\" : ""));
    std::vector<std::string> expectedFlat = {"empty.txt", "nested.txt", "text.txt", "x.bin", kSjisFile};
    // std::string orders bytes as unsigned, so the name starting with 0x95 sorts after the ASCII
    // ones.
    std::sort(expectedFlat.begin(), expectedFlat.end());
    EXPECT_EQ(expectedFlat, names);

    // One folder of the tree, as the tree view's command names it, and two single members.
    std::string some = root + "some\\";
    std::string report;
    // The selected folder's name ends in 0x5C right before the '/', so this fails if the library
    // splits patterns at that byte.
    ASSERT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(some) + " \"d/" + kSjisFolder +
                               "/*.*\" \"text.txt\" \"" + kSjisFile + "\" ",
                           &report))
        << report;
    names.clear();
    for (const TreeFile& file : ReadTree(some)) names.push_back(file.name);
    // The parent "d" is expected although only its subfolder was selected, because the kept path
    // needs it; "d\sub" and "d\emptydir" must stay absent.
    std::vector<std::string> expectedSome = {"d", std::string("d\\") + kSjisFolder,
                                             std::string("d\\") + kSjisFolder + "\\x.bin", "text.txt", kSjisFile};
    std::sort(expectedSome.begin(), expectedSome.end());
    EXPECT_EQ(expectedSome, names);

    // An existing destination folder written without its trailing backslash.
    std::string bare = root + "bare";
    CreateDirectoryA(bare.c_str(), nullptr);
    ASSERT_EQ(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(bare) + " \"text.txt\" ", &report))
        << report;
    // Had the folder and member name been joined without a separator, the file would have landed
    // beside the folder as "baretext.txt".
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((bare + "\\text.txt").c_str()));

    // A name that matches nothing is reported and gives an error result.
    EXPECT_NE(0, unlha.Run("e -a1 -jyc -x1 " + Quoted(archive) + " " + Quoted(root + "none\\") + " \"nothing.txt\" ",
                           &report));
    EXPECT_NE(std::string::npos, report.find("nothing.txt")) << report;
}

}  // namespace
