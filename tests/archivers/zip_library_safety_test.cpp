// unzip32.dll against hostile and damaged archives and wrong passwords:
// nothing is written outside the destination, nothing half-extracted is left
// under a member's name, and every failure comes back as an error result.
#include <gtest/gtest.h>

#include <algorithm>

#include "archivers/zip/zip_member_reader.h"
#include "archivers/zip/zip_writer.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class ZipLibrarySafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadZipLibraries(&libraries)); }
    void TearDown() override { FreeZipLibraries(&libraries); }
    ZipLibraries libraries;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// An archive whose members carry exactly the given names (the writer stores a
// name as it is given), each with a small text.
bool WriteArchiveWithNames(const std::string& folder, const std::string& archive, const std::vector<std::string>& names) {
    PutFile(folder, "payload.txt", "payload");
    std::vector<ZipSource> sources;
    for (const std::string& name : names) {
        ZipSource source;
        source.path = folder + "payload.txt";
        source.name = name;
        sources.push_back(source);
    }
    std::string detail;
    return WriteZipArchive(archive.c_str(), sources, ZipWriteOptions(), nullptr, nullptr, &detail) == ZipWriteResult::Ok;
}

bool NoTemporaryFiles(const std::string& folder) {
    for (const std::string& name : FilesBelow(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return false;
    return true;
}

}  // namespace

TEST_F(ZipLibrarySafety, HostileNamesStayInsideTheDestination) {
    std::string root = MakeScratchFolder("zip_hostile");
    std::string archive = root + "evil.zip";
    std::vector<std::string> hostile = {
        "../evil1.txt", "..\\evil2.txt", "C:\\evil3.txt", "C:evil4.txt", "/evil5.txt",
        "\\\\server\\share\\evil6.txt", "\\\\?\\C:\\evil7.txt", "\\\\.\\C:\\evil8.txt",
        "ok/../../evil9.txt", "deep/./../../../evil10.txt", "a.txt:evil11.exe", "CON", "nul.txt",
        "COM1.log", "trail. ", "trail2 ", "bad<>|?*\".txt", std::string(300, 'L') + ".txt"};
    std::vector<std::string> names = hostile;
    names.push_back("fine.txt");
    names.push_back("表.txt");
    ASSERT_TRUE(WriteArchiveWithNames(root + "src\\", archive, names));

    for (const char* switches : {"-x1", "-j"}) {
        std::string dest = root + "dest" + switches + "\\inner\\";
        std::string report;
        int result = RunCommand(libraries.UnZip, std::string(switches) + " " + Quote(archive) + " " + Quote(dest) + " *.*",
                                &report);
        EXPECT_EQ(result, ArcErrorUnsafeName) << switches << "\n" << report;
        std::string got;
        EXPECT_TRUE(ReadWholeFile(dest + "fine.txt", &got)) << switches;
        EXPECT_EQ(got, "payload") << switches;
        EXPECT_TRUE(ReadWholeFile(dest + "表.txt", &got)) << switches << ": 0x5C second byte taken for a separator";
        // Everything written lies below dest\inner\; nothing beside it or above.
        for (const std::string& name : FilesBelow(root)) {
            bool allowed = name.rfind("src", 0) == 0 || name == "evil.zip" || name.rfind("dest-x1", 0) == 0 ||
                           name.rfind("dest-j", 0) == 0;
            EXPECT_TRUE(allowed) << switches << ": " << name;
        }
        for (const std::string& name : FilesBelow(root + "dest" + switches + "\\"))
            EXPECT_TRUE(name.rfind("inner", 0) == 0) << switches << ": " << name;
        for (const std::string& name : FilesBelow(dest)) {
            EXPECT_EQ(name.find(':'), std::string::npos) << name;
            EXPECT_NE(name.back(), '.') << name;
            EXPECT_NE(name.back(), ' ') << name;
        }
        EXPECT_TRUE(NoTemporaryFiles(dest)) << switches;
    }
    EXPECT_EQ(GetFileAttributesA("C:\\evil3.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\evil7.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\evil8.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ZipLibrarySafety, SymbolicLinksAreSkippedNotCreated) {
    std::string root = MakeScratchFolder("zip_symlink");
    std::string archive = root + "link.zip";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root)) + " && echo target > target.txt && ln -sf /etc/passwd link && " +
                             "zip -qy " + ShellQuote(UnixPath(archive)) + " link target.txt"),
              0);
    std::string dest = root + "out\\";
    std::string report;
    EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(dest) + " *.*", &report),
              ArcErrorSkippedMember)
        << report;
    EXPECT_NE(report.find("link"), std::string::npos) << report;
    EXPECT_EQ(GetFileAttributesA((dest + "link").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA((dest + "target.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ZipLibrarySafety, DamagedArchivesGiveErrorsAndLeaveGoodFilesAlone) {
    std::string root = MakeScratchFolder("zip_damaged");
    PutFile(root + "src\\", "text.txt", CompressibleText(100000));
    std::string archive = root + "good.zip";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && zip -q " + ShellQuote(UnixPath(archive)) +
                             " text.txt"),
              0);
    std::string good;
    ASSERT_TRUE(ReadWholeFile(archive, &good));
    struct Case {
        const char* name;
        std::string bytes;
        bool listable;  // The directory is intact; only the data is damaged.
    };
    std::string flipped = good;
    for (size_t i = 200; i < 260; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    std::vector<Case> cases = {
        {"cut to a third", good.substr(0, good.size() / 3), false},
        {"cut before the end record", good.substr(0, good.size() - 22), false},
        {"not a ZIP at all", std::string("MZ") + RandomBytes(5000, 2), false},
        {"empty file", "", false},
        {"data damaged", flipped, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string path = root + "case" + std::to_string(index) + ".zip";
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        EXPECT_FALSE(libraries.UnZipCheckArchive(path.c_str(), 2)) << c.name;
        std::string report;
        EXPECT_NE(RunCommand(libraries.UnZip, "-t " + Quote(path), &report), 0) << c.name;
        std::vector<ArcMemberInfo> members;
        EXPECT_EQ(ListMembers(libraries, path, &members), c.listable) << c.name;
        // A good file of the member's name in the destination survives.
        std::string dest = root + "out" + std::to_string(index++) + "\\";
        PutFile(dest, "text.txt", "keep me");
        EXPECT_NE(RunCommand(libraries.UnZip, "-x1 " + Quote(path) + " " + Quote(dest) + " *.*", &report), 0) << c.name;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(dest + "text.txt", &kept)) << c.name;
        EXPECT_EQ(kept, "keep me") << c.name;
        EXPECT_EQ(FilesBelow(dest).size(), 1u) << c.name;
    }
}

TEST_F(ZipLibrarySafety, WrongOrMissingPasswordExtractsNothing) {
    std::string root = MakeScratchFolder("zip_password");
    PutFile(root + "src\\", "secret.txt", CompressibleText(20000));
    std::string archive = root + "crypt.zip";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && zip -q -P right " +
                             ShellQuote(UnixPath(archive)) + " secret.txt"),
              0);
    EXPECT_TRUE(libraries.UnZipCheckArchive(archive.c_str(), 2)) << "a check never asks for a password";
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        size_t asked;
    };
    std::vector<Case> cases = {
        {"three wrong passwords", {"wrong1", "wrong2", "wrong3", "right"}, 3},
        {"cancelled", {""}, 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string dest = root + "out" + std::to_string(index++) + "\\";
        for (const char* command : {"-x1", "-t"}) {
            PasswordAnswers answers(c.answers);
            std::string report;
            std::string line = std::string(command) + " " + Quote(archive) + (command[1] == 'x' ? " " + Quote(dest) : "");
            EXPECT_EQ(RunCommand(libraries.UnZip, line, &report), ArcErrorPassword) << c.name << command << "\n" << report;
            EXPECT_EQ(answers.asked, c.asked) << c.name << command;
            for (const std::string& answer : c.answers) {
                if (answer.empty()) continue;
                EXPECT_EQ(report.find(answer), std::string::npos) << c.name;
            }
        }
        EXPECT_TRUE(FilesBelow(dest).empty()) << c.name;
    }
    // A wrong password first, then the right one: asked again, and extracted.
    std::string dest = root + "retry\\";
    PasswordAnswers answers({"wrong", "right"});
    EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(dest) + " *.*"), 0);
    EXPECT_EQ(answers.asked, 2u);
    std::string got;
    ASSERT_TRUE(ReadWholeFile(dest + "secret.txt", &got));
    EXPECT_TRUE(got == CompressibleText(20000));
}

TEST_F(ZipLibrarySafety, WrongPasswordThatPassesTheCheckByteIsAskedAgain) {
    // About one wrong password in 128 passes the check byte; the CRC (or the
    // inflater) catches it, the output is discarded and the user asked again.
    std::string root = MakeScratchFolder("zip_password_lucky");
    PutFile(root + "src\\", "secret.txt", CompressibleText(20000));
    std::string archive = root + "crypt.zip";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && zip -q -P right " +
                             ShellQuote(UnixPath(archive)) + " secret.txt"),
              0);
    ArcFile file;
    ASSERT_TRUE(ArcOpenForReading(&file, archive.c_str()));
    ZipDirectory directory;
    std::string detail;
    ASSERT_EQ(ReadZipDirectory(&file, &directory, &detail), ZipStatus::Ok);
    uint64_t dataStart = 0;
    ASSERT_EQ(LocateMemberData(&file, directory, directory.members[0], &dataStart, &detail), ZipStatus::Ok);
    std::string lucky;
    for (int i = 0; i < 100000 && lucky.empty(); ++i) {
        std::string candidate = "lucky" + std::to_string(i);
        if (PasswordMatches(&file, dataStart, directory.members[0], candidate.c_str())) lucky = candidate;
    }
    ArcCloseFile(&file);
    ASSERT_FALSE(lucky.empty());

    std::string dest = root + "retry\\";
    {
        PasswordAnswers answers({lucky, "right"});
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(dest) + " *.*", &report), 0) << report;
        EXPECT_EQ(answers.asked, 2u);
    }
    std::string got;
    ASSERT_TRUE(ReadWholeFile(dest + "secret.txt", &got));
    EXPECT_TRUE(got == CompressibleText(20000));
    std::string failed = root + "failed\\";
    {
        PasswordAnswers answers({lucky, lucky, lucky, "right"});
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(failed) + " *.*"), ArcErrorPassword);
        EXPECT_EQ(answers.asked, 3u);
    }
    EXPECT_TRUE(FilesBelow(failed).empty());
}

TEST_F(ZipLibrarySafety, Utf8NamesWithoutAnAnsiFormAreExtractedUnderTheirRealNames) {
    std::string root = MakeScratchFolder("zip_utf8_lost");
    ASSERT_TRUE(PutFile(root + "src\\", "ok.txt", "ok"));
    // "Ü€.txt" in UTF-8, written on the Unix side; code page 932 has neither character.
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && printf x > \"$(echo c39ce282ac2e747874 | xxd -r -p)\" && " +
                             "7zz a -tzip -bd -bso0 " + ShellQuote(UnixPath(root + "u.zip")) + " ."),
              0);
    // The listing shows "_" for the two characters only, and that form selects the member.
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListMembers(libraries, root + "u.zip", &members));
    std::vector<std::string> names;
    for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
    EXPECT_NE(std::find(names.begin(), names.end(), "__.txt"), names.end());
    std::string dest = root + "out\\";
    std::string report;
    EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(root + "u.zip") + " " + Quote(dest) + " \"__.txt\" ", &report), 0)
        << report;
    std::string contents;
    ASSERT_TRUE(ReadWholeFileW(Widen(dest) + L"\u00DC\u20AC.txt", &contents)) << report;
    EXPECT_EQ("x", contents);
    EXPECT_FALSE(ReadWholeFile(dest + "ok.txt", &contents));
}

TEST_F(ZipLibrarySafety, MethodsWithoutADecoderAreRefusedWithoutAskingForAPassword) {
    std::string root = MakeScratchFolder("zip_methods");
    ASSERT_TRUE(PutFile(root + "src\\", "a.txt", CompressibleText(20000)));
    struct Case {
        const char* name;
        std::string options;  // For 7-Zip.
        uint16_t patchedMethod;  // Written over the method fields when not 0.
        const char* message;
    };
    std::vector<Case> cases = {
        {"BZip2", "-mm=BZip2", 0, "unsupported compression method 12 (BZip2)"},
        {"LZMA", "-mm=LZMA", 0, "unsupported compression method 14 (LZMA)"},
        {"XZ", "-mm=Copy", 95, "unsupported compression method 95 (XZ)"},
        {"Zstandard", "-mm=Copy", 93, "unsupported compression method 93 (Zstandard)"},
        {"LZMA inside AES", "-mm=LZMA -mem=AES256 -psecret", 0, "unsupported compression method 14 (LZMA)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string archive = root + "case" + std::to_string(index) + ".zip";
        ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(root + "src\\")) + " && 7zz a -tzip -bd -bso0 " + c.options + " " +
                                 ShellQuote(UnixPath(archive)) + " a.txt"),
                  0)
            << c.name;
        if (c.patchedMethod) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(archive, &bytes));
            size_t central = bytes.find(std::string("PK\1\2", 4));
            ASSERT_NE(central, std::string::npos);
            bytes[8] = static_cast<char>(c.patchedMethod);
            bytes[central + 10] = static_cast<char>(c.patchedMethod);
            ASSERT_TRUE(WriteWholeFile(archive, bytes));
        }
        std::string dest = root + "out" + std::to_string(index++) + "\\";
        for (const char* command : {"-x1", "-t"}) {
            PasswordAnswers answers({"secret"});
            std::string report;
            std::string line = std::string(command) + " " + Quote(archive) + (command[1] == 'x' ? " " + Quote(dest) : "");
            EXPECT_EQ(RunCommand(libraries.UnZip, line, &report), ArcErrorMethod) << c.name << "\n" << report;
            EXPECT_NE(report.find(c.message), std::string::npos) << c.name << "\n" << report;
            EXPECT_EQ(answers.asked, 0u) << c.name;
        }
        EXPECT_TRUE(FilesBelow(dest).empty()) << c.name;
    }
}

TEST_F(ZipLibrarySafety, OverlappingMembersAreRefusedAsInfoZipDoes) {
    std::string root = MakeScratchFolder("zip_overlap");
    for (bool sameHeader : {false, true}) {
        const char* name = sameHeader ? "two entries, one local header" : "one member inside another";
        std::string archive = root + (sameHeader ? "same.zip" : "inside.zip");
        ASSERT_TRUE(WriteWholeFile(archive, OverlappingMembersArchive(sameHeader)));
        // The reference refuses both (its exit code 12 says so).
        EXPECT_EQ(RunUnixCommand("unzip -t " + ShellQuote(UnixPath(archive)) + " >/dev/null 2>&1"), 12)
            << name;
        std::string dest = root + "out\\";
        std::string report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-x1 " + Quote(archive) + " " + Quote(dest), &report), ArcErrorHeaderBroken)
            << name << "\n" << report;
        EXPECT_NE(report.find("overlapped components"), std::string::npos) << name << "\n" << report;
        EXPECT_EQ(RunCommand(libraries.UnZip, "-t " + Quote(archive)), ArcErrorHeaderBroken) << name;
        EXPECT_FALSE(libraries.UnZipCheckArchive(archive.c_str(), 1)) << name;
        EXPECT_TRUE(FilesBelow(dest).empty()) << name;
    }
}
