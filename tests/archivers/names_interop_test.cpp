// Archives with names from other tools, as users receive them: UTF-8 names
// without any mark (Info-ZIP on Linux, GNU tar ustar and gnu, 7-Zip's tar),
// marked UTF-8 (7-Zip's zip, pax), Shift-JIS bytes from Japanese systems, and
// names outside code page 932. Every member must come out under its real name.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/archivers/archiver_library.h"
#include "tests/support/test_paths.h"

namespace {

// Makes both source trees with their real names on the Linux side, then the
// archives with the reference tools. The script is ASCII only: the names are
// escapes, so nothing depends on how a command line is converted on its way.
const char* const MakeArchivesScript = R"PY(
import os, subprocess, sys
root = sys.argv[1]
def make(tree, files, encoding):
    base = os.path.join(root, tree).encode()
    os.makedirs(base, exist_ok=True)
    for name, data in files:
        path = os.path.join(base, name.encode(encoding))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data.encode())
    # The folder's time is set last, after its files were written into it.
    os.utime(os.path.join(base, '\u4e88\u7d04'.encode(encoding)), (981173106, 981173106))
    return base
utf8 = make('utf8', [
    ('\u4e88\u7d04/\u65e5\u7a0b.txt', 'schedule'),
    ('\u4e88\u7d04/\u30e1\u30e2.txt', 'memo'),
    ('r\u00e9sum\u00e9.txt', 'accented'),
    ('resume.txt', 'plain resume'),
    ('\u00dcber \u20ac.txt', 'euro'),
    ('\U0001F600.txt', 'smile'),
    ('\ud55c\uad6d\uc5b4.txt', 'korean'),
    ('\u8868\u793a\u30bd\u30d5\u30c8.txt', 'kanji'),
], 'utf-8')
sjis = make('sjis', [
    ('\u8868\u793a.txt', 'hyouji'),
    ('\u4e88\u7d04/\u30bd\u30d5\u30c8.txt', 'soft'),
    ('\uff76\uff80\uff76\uff85.txt', 'hankaku'),
], 'cp932')
def run(base, *command):
    entries = sorted(os.listdir(base))
    subprocess.run(list(command) + entries, cwd=base, check=True, stdout=subprocess.DEVNULL)
for base, prefix in ((utf8, 'utf8'), (sjis, 'sjis')):
    out = lambda name: os.path.join(root, prefix + '_' + name)
    run(base, 'zip', '-qr', out('infozip.zip'))
    run(base, 'tar', '--format=ustar', '-cf', out('ustar.tar'))
    run(base, 'tar', '--format=gnu', '-cf', out('gnu.tar'))
    if base == utf8:
        run(base, 'tar', '--format=pax', '-cf', out('pax.tar'))
        run(base, '7zz', 'a', '-tzip', '-bd', out('7z.zip'))
        run(base, '7zz', 'a', '-ttar', '-bd', out('7z.tar'))
)PY";

struct Expected {
    std::wstring name;
    std::string contents;
};

const std::vector<Expected>& Utf8Files() {
    static const std::vector<Expected> files = {
        {L"\u4E88\u7D04\\\u65E5\u7A0B.txt", "schedule"},
        {L"\u4E88\u7D04\\\u30E1\u30E2.txt", "memo"},
        {L"r\u00E9sum\u00E9.txt", "accented"},
        {L"resume.txt", "plain resume"},
        {L"\u00DCber \u20AC.txt", "euro"},
        {L"\xD83D\xDE00.txt", "smile"},
        {L"\uD55C\uAD6D\uC5B4.txt", "korean"},
        {L"\u8868\u793A\u30BD\u30D5\u30C8.txt", "kanji"},
    };
    return files;
}

const std::vector<Expected>& ShiftJisFiles() {
    static const std::vector<Expected> files = {
        {L"\u8868\u793A.txt", "hyouji"},
        {L"\u4E88\u7D04\\\u30BD\u30D5\u30C8.txt", "soft"},
        {L"\uFF76\uFF80\uFF76\uFF85.txt", "hankaku"},
    };
    return files;
}

struct Tool {
    const char* archive;  // File made by the script.
    const char* library;
    const char* prefix;
    const char* extract;  // Command before the archive and the destination.
};

const Tool Tools[] = {
    {"utf8_infozip.zip", "unzip32.dll", "UnZip", "-x1"}, {"utf8_ustar.tar", "tar32.dll", "Tar", "-xvf"},
    {"utf8_gnu.tar", "tar32.dll", "Tar", "-xvf"},        {"utf8_pax.tar", "tar32.dll", "Tar", "-xvf"},
    {"utf8_7z.zip", "unzip32.dll", "UnZip", "-x1"},      {"utf8_7z.tar", "tar32.dll", "Tar", "-xvf"},
    {"sjis_infozip.zip", "unzip32.dll", "UnZip", "-x1"}, {"sjis_ustar.tar", "tar32.dll", "Tar", "-xvf"},
    {"sjis_gnu.tar", "tar32.dll", "Tar", "-xvf"},
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

void SetFolderYear(const std::wstring& path, WORD year) {
    SYSTEMTIME time = {year, 2, 0, 3, 4, 5, 6, 0};
    FILETIME modified;
    SystemTimeToFileTime(&time, &modified);
    HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    SetFileTime(handle, nullptr, nullptr, &modified);
    CloseHandle(handle);
}

int YearOfFolder(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    FILETIME modified = {};
    GetFileTime(handle, nullptr, nullptr, &modified);
    CloseHandle(handle);
    SYSTEMTIME time = {};
    FileTimeToSystemTime(&modified, &time);
    return time.wYear;
}

class NamesInterop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = MakeScratchFolder("names_interop");
        ASSERT_TRUE(WriteWholeFile(root_ + "make.py", MakeArchivesScript));
        made_ = RunUnixCommand("/usr/bin/python3 '" + UnixPath(root_ + "make.py") + "' '" + UnixPath(root_) + "'") == 0;
    }
    static std::string root_;
    static bool made_;
};
std::string NamesInterop::root_;
bool NamesInterop::made_ = false;

TEST_F(NamesInterop, EveryMemberUnderItsRealNameWithItsFolderAndTime) {
    ASSERT_TRUE(made_);
    int index = 0;
    for (const Tool& tool : Tools) {
        SCOPED_TRACE(tool.archive);
        ArchiverLibrary library(tool.library, tool.prefix);
        ASSERT_TRUE(library.Loaded());
        std::string out = root_ + "out" + std::to_string(index++) + "\\";
        std::string report;
        EXPECT_EQ(0, library.Run(std::string(tool.extract) + " " + Quote(root_ + tool.archive) + " " + Quote(out) +
                                     " *.*",
                                 &report))
            << report;
        bool utf8 = std::string(tool.archive).compare(0, 5, "utf8_") == 0;
        for (const Expected& file : utf8 ? Utf8Files() : ShiftJisFiles()) {
            std::string contents;
            EXPECT_TRUE(ReadWholeFileW(Widen(out) + file.name, &contents)) << report;
            EXPECT_EQ(file.contents, contents);
        }
        // 予約/ (…0x84 0x2F in UTF-8) is a folder holding its files, with the archive's time.
        std::wstring folder = Widen(out) + L"\u4E88\u7D04";
        DWORD attributes = GetFileAttributesW(folder.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_EQ(2001, YearOfFolder(folder));
    }
}

// LZH folder entries carry Windows times: the folder gets its time back once
// its files are written.
TEST_F(NamesInterop, LzhFolderTimesAreRestored) {
    ArchiverLibrary library("unlha32.dll", "Unlha");
    ASSERT_TRUE(library.Loaded());
    std::string source = root_ + "lzh_src\\";
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "予約").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(source + "予約\\a.txt", "a"));
    SetFolderYear(Widen(source) + L"\u4E88\u7D04", 2001);
    std::string archive = root_ + "folders.lzh", report;
    ASSERT_EQ(0, library.RunIn(source, "a -x1 -r2 -jm0 " + Quote(archive) + " \"予約\\*.*\"", &report)) << report;
    std::string out = root_ + "lzh_out\\";
    ASSERT_EQ(0, library.Run("x " + Quote(archive) + " " + Quote(out) + " *.*", &report)) << report;
    EXPECT_EQ(2001, YearOfFolder(Widen(out) + L"\u4E88\u7D04")) << report;
}

TEST_F(NamesInterop, ListingFormSelectsTheMemberAndNeverItsLookAlike) {
    ASSERT_TRUE(made_);
    const char* const archives[][3] = {{"utf8_infozip.zip", "unzip32.dll", "UnZip"},
                                       {"utf8_pax.tar", "tar32.dll", "Tar"}};
    int index = 0;
    for (const auto& row : archives) {
        SCOPED_TRACE(row[0]);
        ArchiverLibrary library(row[1], row[2]);
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(library.List(root_ + row[0], &members));
        std::vector<std::string> names;
        for (const ArcMemberInfo& member : members) names.push_back(member.fileName);
        // Only the characters code page 932 lacks become "_"; the kanji stay.
        for (const char* listed : {"r_sum_.txt", "resume.txt", "_ber _.txt", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67.txt"})
            EXPECT_NE(std::find(names.begin(), names.end(), listed), names.end()) << listed;
        std::string out = root_ + "pick" + std::to_string(index++) + "\\";
        std::string report;
        std::string command = std::string(row[2][0] == 'U' ? "-x1" : "-xvf") + " " + Quote(root_ + row[0]) + " " +
                              Quote(out) + " \"r_sum_.txt\"";
        EXPECT_EQ(0, library.Run(command, &report)) << report;
        std::string contents;
        EXPECT_TRUE(ReadWholeFileW(Widen(out) + L"r\u00E9sum\u00E9.txt", &contents)) << report;
        EXPECT_EQ("accented", contents);
        EXPECT_FALSE(ReadWholeFile(out + "resume.txt", &contents));
    }
}

}  // namespace

namespace {

// Source files whose names the code page cannot spell go into every archive
// the libraries write under their real names, and come out so.
TEST(NamesWritten, SourcesTheCodePageCannotSpellKeepTheirRealNames) {
    const std::string source = MakeScratchFolder("names_written_src");
    const std::wstring wide = Widen(source);
    const std::vector<Expected> files = {
        {L"r\u00E9sum\u00E9.txt", "accented"},
        {L"caf\u00E9\\inner.txt", "in a folder named so"},
        {L"\uD55C\uAD6D\uC5B4.txt", "korean"},
        {L"\u8868\u793A.txt", "kanji"},
        {L"plain.txt", "plain"},
    };
    ASSERT_TRUE(CreateDirectoryW((wide + L"caf\u00E9").c_str(), nullptr));
    for (const Expected& file : files) ASSERT_TRUE(WriteWholeFileW(wide + file.name, file.contents));
    struct Row {
        const char* archive;
        const char* writer;
        const char* writerPrefix;
        const char* add;  // Before the archive; the sources follow it.
        const char* reader;
        const char* readerPrefix;
        const char* extract;
    } rows[] = {
        {"w.zip", "Zip32j.dll", "Zip", "-r -S -6", "unzip32.dll", "UnZip", "-x1"},
        {"w.lzh", "unlha32.dll", "Unlha", "a -x1 -r2", "unlha32.dll", "Unlha", "x"},
        {"w.tar", "tar32.dll", "Tar", "-cvf", "tar32.dll", "Tar", "-xvf"},
        {"w.cab", "cab32.dll", "Cab", "-a -r", "cab32.dll", "Cab", "-x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive);
        const std::string root = MakeScratchFolder(std::string("names_written_") + row.archive);
        const std::string archive = root + row.archive, out = root + "out\\";
        ArchiverLibrary writer(row.writer, row.writerPrefix), reader(row.reader, row.readerPrefix);
        ASSERT_TRUE(writer.command && reader.Loaded());  // Zip32j.dll has the command function only.
        std::string report;
        ASSERT_EQ(0, writer.RunIn(source, std::string(row.add) + " " + Quote(archive) + " *.*", &report)) << report;
        ASSERT_EQ(0, reader.Run(std::string(row.extract) + " " + Quote(archive) + " " + Quote(out) + " *.*", &report))
            << report;
        for (const Expected& file : files) {
            std::string contents;
            EXPECT_TRUE(ReadWholeFileW(Widen(out) + file.name, &contents)) << report;
            EXPECT_EQ(file.contents, contents);
        }
    }
}

}  // namespace
