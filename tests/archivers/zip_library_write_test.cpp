// Zip32j.dll: archives it writes are read back byte for byte by Info-ZIP and
// 7-Zip, encrypted ones with the password; the command line reaches the trace
// without the password; --sfx makes a program any unzip can read.
#include <gtest/gtest.h>

#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class ZipLibraryWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadZipLibraries(&libraries));
        GetCurrentDirectoryA(sizeof previousFolder, previousFolder);
    }
    void TearDown() override {
        SetCurrentDirectoryA(previousFolder);
        FreeZipLibraries(&libraries);
    }
    ZipLibraries libraries;
    char previousFolder[MAX_PATH] = {};
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

struct SourceTree {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> files;  // Relative name, contents.
};

SourceTree MakeSourceTree(const std::string& folder) {
    SourceTree tree;
    tree.folder = folder;
    tree.files = {{"text.txt", CompressibleText(400000)},
                  {"noise.bin", RandomBytes(100000, 21)},
                  {"empty.txt", ""},
                  {"docs\\readme.txt", CompressibleText(3000)},
                  {"docs\\deeper\\more.txt", "more"}};
    for (const auto& file : tree.files) PutFile(folder, file.first, file.second);
    CreateDirectoryA((folder + "hollow").c_str(), nullptr);
    return tree;
}

void ExpectSameFiles(const SourceTree& tree, const std::string& out, const std::string& label) {
    for (const auto& file : tree.files) {
        std::string got;
        ASSERT_TRUE(ReadWholeFile(out + file.first, &got)) << label << ": " << file.first;
        EXPECT_TRUE(got == file.second) << label << ": " << file.first;
    }
    EXPECT_NE(GetFileAttributesA((out + "hollow").c_str()), INVALID_FILE_ATTRIBUTES) << label << ": empty folder";
}

}  // namespace

TEST_F(ZipLibraryWrite, ArchivesExtractByteIdenticallyWithInfoZipAnd7Zip) {
    std::string folder = MakeScratchFolder("zip_write_tools");
    SourceTree tree = MakeSourceTree(folder + "src\\");
    ASSERT_TRUE(SetCurrentDirectoryA(tree.folder.c_str()));
    for (int level : {0, 1, 6, 9}) {
        std::string label = "level " + std::to_string(level);
        std::string archive = folder + "l" + std::to_string(level) + ".zip";
        std::string report;
        ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -" + std::to_string(level) + " " + Quote(archive) + " *.*", &report), 0)
            << report;
        EXPECT_NE(report.find("adding: text.txt"), std::string::npos) << report;
        std::string infoZip = folder + "infozip" + std::to_string(level) + "\\";
        std::string sevenZip = folder + "7zip" + std::to_string(level) + "\\";
        ASSERT_EQ(RunUnixCommand("unzip -qq " + ShellQuote(UnixPath(archive)) + " -d " + ShellQuote(UnixPath(infoZip))), 0)
            << label;
        ASSERT_EQ(RunUnixCommand("7zz x -bd -bso0 " + ShellQuote(UnixPath(archive)) + " -o" + ShellQuote(UnixPath(sevenZip))), 0)
            << label;
        ExpectSameFiles(tree, infoZip, label + " Info-ZIP");
        ExpectSameFiles(tree, sevenZip, label + " 7-Zip");
    }
    // The archive is never added to itself, even when it lies in the folder.
    std::string inside = tree.folder + "self.zip";
    ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(inside) + " *.*"), 0);
    ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(inside) + " *.*"), 0);
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListMembers(libraries, inside, &members));
    for (const ArcMemberInfo& member : members) EXPECT_STRNE(member.fileName, "self.zip");
    DeleteFileA(inside.c_str());
}

TEST_F(ZipLibraryWrite, MemberListFormsHiddenFilesAndReplacing) {
    std::string folder = MakeScratchFolder("zip_write_lists");
    SourceTree tree = MakeSourceTree(folder + "src\\");
    PutFile(tree.folder, "hidden.txt", "hidden");
    SetFileAttributesA((tree.folder + "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(SetCurrentDirectoryA(tree.folder.c_str()));

    struct Case {
        const char* name;
        std::string switches;
        std::string list;
        std::vector<std::string> expected;  // Member names in order.
    };
    std::vector<Case> cases = {
        {"folder and file", "-r -S -v -6", "\"docs\\*.*\" \"empty.txt\" ",
         {"docs/", "docs/deeper/", "docs/deeper/more.txt", "docs/readme.txt", "empty.txt"}},
        {"hidden files stay out without -S", "-r -v -6", "\"hidden.txt\" \"empty.txt\" ", {"empty.txt"}},
        {"hidden files go in with -S", "-r -S -v -6", "\"hidden.txt\" ", {"hidden.txt"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string archive = folder + "c" + std::to_string(index++) + ".zip";
        std::string report;
        RunCommand(libraries.Zip, c.switches + " " + Quote(archive) + " " + c.list, &report);
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListMembers(libraries, archive, &members)) << c.name << "\n" << report;
        std::vector<std::string> names;
        for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
        EXPECT_EQ(names, c.expected) << c.name;
    }

    // Adding again replaces the member of the same name and keeps the others.
    std::string archive = folder + "replace.zip";
    ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(archive) + " \"text.txt\" \"empty.txt\" "), 0);
    PutFile(tree.folder, "text.txt", "new text");
    std::string report;
    ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(archive) + " \"text.txt\" ", &report), 0);
    EXPECT_NE(report.find("updating: text.txt"), std::string::npos) << report;
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListMembers(libraries, archive, &members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_STREQ(members[0].fileName, "text.txt");
    EXPECT_EQ(members[0].uncompressedSize, 8u);

    // A file that cannot be read fails the command and leaves the archive as it was.
    std::string before, after;
    ASSERT_TRUE(ReadWholeFile(archive, &before));
    HANDLE locked = CreateFileA((tree.folder + "noise.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_NE(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(archive) + " \"noise.bin\" \"docs\\*.*\" ", &report), 0);
    CloseHandle(locked);
    ASSERT_TRUE(ReadWholeFile(archive, &after));
    EXPECT_TRUE(before == after);
}

// The general-purpose flags of every local header: encrypted members carry
// bit 0 only, with no data descriptor (bit 3), a layout every unzip reads.
std::vector<uint16_t> LocalHeaderFlags(const std::string& bytes) {
    std::vector<uint16_t> flags;
    for (size_t p = bytes.find("PK\x03\x04"); p != std::string::npos && p + 30 <= bytes.size();
         p = bytes.find("PK\x03\x04", p + 4))
        flags.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[p + 6]) | (static_cast<uint8_t>(bytes[p + 7]) << 8)));
    return flags;
}

TEST_F(ZipLibraryWrite, EncryptedArchivesOpenWithThePasswordOnly) {
    std::string folder = MakeScratchFolder("zip_write_crypt");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> japanese;  // Extra files with Shift-JIS names.
    };
    // 表 and ソ have 0x5C as their second byte.
    std::vector<Case> cases = {
        {"ASCII names", {}},
        {"Japanese names", {{"日本語\\表示ソフト.txt", CompressibleText(50000)}, {"空.txt", ""}, {"データ.bin", RandomBytes(30000, 5)}}},
    };
    std::string trace = folder + "trace.txt";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base = folder + "case" + std::to_string(index++) + "\\";
        SourceTree tree = MakeSourceTree(base + "src\\");
        for (const auto& file : c.japanese) {
            ASSERT_TRUE(PutFile(tree.folder, file.first, file.second));
            tree.files.push_back(file);
        }
        ASSERT_TRUE(SetCurrentDirectoryA(tree.folder.c_str()));
        std::string archive = base + "crypt.zip";
        SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
        std::string command = "-r -S -v -e -9 " + Quote(archive) + " *.*";
        {
            PasswordAnswers answers({"Hush-42x"});
            std::string report;
            EXPECT_EQ(RunCommand(libraries.Zip, command, &report), 0) << report;
            EXPECT_EQ(answers.asked, 1u);
            EXPECT_EQ(report.find("Hush-42x"), std::string::npos);
        }
        SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
        std::string traced;
        ASSERT_TRUE(ReadWholeFile(trace, &traced));
        EXPECT_NE(traced.find("\t" + command + "\t"), std::string::npos) << traced;
        EXPECT_EQ(traced.find("Hush-42x"), std::string::npos);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(archive, &bytes));
        EXPECT_EQ(bytes.find("Hush-42x"), std::string::npos);
        EXPECT_EQ(bytes.find("archive member folder"), std::string::npos) << "text readable in the archive";
        for (uint16_t flags : LocalHeaderFlags(bytes)) EXPECT_EQ(flags & 0x0008, 0) << "data descriptor written";

        std::string unixArchive = ShellQuote(UnixPath(archive));
        std::string log = ShellQuote(UnixPath(base + "tools.log"));
        EXPECT_EQ(RunUnixCommand("unzip -t -P Hush-42x " + unixArchive + " >" + log + " 2>&1"), 0) << "unzip -t";
        EXPECT_EQ(RunUnixCommand("7zz t -bd -pHush-42x " + unixArchive + " >" + log + " 2>&1"), 0) << "7zz t";
        std::string infoZip = base + "infozip\\", sevenZip = base + "7zip\\";
        ASSERT_EQ(RunUnixCommand("unzip -qq -P Hush-42x " + unixArchive + " -d " + ShellQuote(UnixPath(infoZip))), 0);
        ASSERT_EQ(RunUnixCommand("7zz x -bd -bso0 -pHush-42x " + unixArchive + " -o" + ShellQuote(UnixPath(sevenZip))), 0);
        ExpectSameFiles(tree, infoZip, "Info-ZIP");
        ExpectSameFiles(tree, sevenZip, "7-Zip");
        EXPECT_NE(RunUnixCommand("unzip -qq -P wrong -t " + unixArchive + " >/dev/null 2>&1"), 0);
        // Our own reader takes it back too, asking once.
        PasswordAnswers answers({"Hush-42x"});
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(base + "ours\\") + " *.*", &report), 0)
            << report;
        EXPECT_EQ(answers.asked, 1u);
        ExpectSameFiles(tree, base + "ours\\", "unzip32.dll");
    }

    // Cancelling the password writes nothing: no unencrypted archive appears.
    std::string cancelled = folder + "cancelled.zip";
    std::string traced;
    {
        PasswordAnswers answers({""});
        EXPECT_NE(RunCommand(libraries.Zip, "-r -S -v -e -6 " + Quote(cancelled) + " *.*"), 0);
        EXPECT_EQ(answers.asked, 1u);
    }
    EXPECT_EQ(GetFileAttributesA(cancelled.c_str()), INVALID_FILE_ATTRIBUTES);
    // A password on the command line is refused, and masked in the trace.
    SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
    EXPECT_NE(RunCommand(libraries.Zip, "-r -PLeaky99 -6 " + Quote(cancelled) + " *.*"), 0);
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    ASSERT_TRUE(ReadWholeFile(trace, &traced));
    EXPECT_EQ(traced.find("Leaky99"), std::string::npos);
}

TEST_F(ZipLibraryWrite, SelfExtractingProgramIsTheStubFollowedByTheArchive) {
    std::string folder = MakeScratchFolder("zip_write_sfx");
    SourceTree tree = MakeSourceTree(folder + "src\\");
    ASSERT_TRUE(SetCurrentDirectoryA(tree.folder.c_str()));
    std::string work = folder + "work\\";
    CreateDirectoryA(work.c_str(), nullptr);
    std::string archive = work + "b.zip";
    ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(archive) + " *.*"), 0);
    std::string report;
    ASSERT_EQ(RunCommand(libraries.Zip, "--sfx " + Quote(archive), &report), 0) << report;
    std::string program = work + "b.exe";
    std::string stub, bytes;
    ASSERT_TRUE(ReadWholeFile(BuildBinFolder() + "Sfx32gui.dat", &stub));
    ASSERT_TRUE(ReadWholeFile(program, &bytes));
    ASSERT_GT(bytes.size(), stub.size());
    EXPECT_TRUE(bytes.compare(0, stub.size(), stub) == 0);
    EXPECT_EQ(bytes.substr(0, 2), "MZ");
    // Any unzip reads it (offsets count the program in front)...
    EXPECT_EQ(RunUnixCommand("unzip -tqq " + ShellQuote(UnixPath(program))), 0);
    EXPECT_EQ(RunUnixCommand("7zz t -bd -bso0 " + ShellQuote(UnixPath(program))), 0);
    EXPECT_EQ(RunCommand(libraries.UnZip, "-t " + Quote(program), &report), 0) << report;
    // ...and it extracts itself.
    std::string out = folder + "selfout\\";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // No trailing backslash inside the quotes: the C runtime would read \" as a quote.
    std::string line = Quote(program) + " -d " + Quote(folder + "selfout");
    ASSERT_TRUE(CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the program waits for an answer";
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    ExpectSameFiles(tree, out, "self-extracted");

    // A name without a point gets ".exe" appended; a missing archive is an error.
    std::string bare = work + "noext";
    ASSERT_TRUE(CopyFileA(archive.c_str(), bare.c_str(), FALSE));
    EXPECT_EQ(RunCommand(libraries.Zip, "--sfx " + Quote(bare)), 0);
    EXPECT_NE(GetFileAttributesA((bare + ".exe").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(RunCommand(libraries.Zip, "--sfx " + Quote(work + "missing.zip")), 0);
}

TEST_F(ZipLibraryWrite, AddingKeepsOtherToolsMembersReadable) {
    // Members copied from archives of other tools keep their data as it was:
    // streamed ones (data descriptors), encrypted ones, a self-extracting prefix.
    std::string folder = MakeScratchFolder("zip_write_keep");
    SourceTree tree = MakeSourceTree(folder + "src\\");
    ASSERT_TRUE(PutFile(folder, "add\\added.txt", "added later"));
    std::string unixSrc = ShellQuote(UnixPath(tree.folder));
    struct Case {
        const char* name;
        std::string make;  // Writes "$A" from the source tree.
        std::string unzipSwitches;
    };
    std::vector<Case> cases = {
        {"streamed", "zip -qr - . | cat > \"$A\"", ""},
        {"encrypted and streamed", "zip -qr -P pw - . | cat > \"$A\"", "-P pw"},
        {"7-Zip encrypted", "7zz a -tzip -bd -bso0 -ppw \"$A\" .", "-P pw"},
        {"self-extracting prefix", "head -c 5000 /dev/zero > \"$A\" && zip -qr - . | cat >> \"$A\"", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string archive = folder + "keep" + std::to_string(index++) + ".zip";
        ASSERT_EQ(RunUnixCommand("cd " + unixSrc + " && A=" + ShellQuote(UnixPath(archive)) + " && " + c.make), 0) << c.name;
        ASSERT_TRUE(SetCurrentDirectoryA((folder + "add\\").c_str()));
        std::string report;
        ASSERT_EQ(RunCommand(libraries.Zip, "-r -S -v -6 " + Quote(archive) + " \"added.txt\" ", &report), 0)
            << c.name << "\n" << report;
        std::string out = folder + "out" + std::to_string(index) + "\\";
        EXPECT_EQ(RunUnixCommand("unzip -qq " + c.unzipSwitches + " " + ShellQuote(UnixPath(archive)) + " -d " +
                                 ShellQuote(UnixPath(out))),
                  0)
            << c.name;
        ExpectSameFiles(tree, out, c.name);
        std::string added;
        EXPECT_TRUE(ReadWholeFile(out + "added.txt", &added)) << c.name;
        EXPECT_EQ(added, "added later") << c.name;
    }
}
