// tar32.dll on archives made by GNU tar: every header format, plain and
// gzip-compressed, names of every kind, links, and the compressions it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archivers/common/dos_time.h"
#include "tests/archivers/tar_test_support.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

class TarLibraryRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadTarLibrary(&library)); }
    void TearDown() override { FreeTarLibrary(&library); }
    TarLibrary library;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string Slashes(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

const ArcMemberInfo* FindMember(const std::vector<ArcMemberInfo>& members, const std::string& name) {
    for (const ArcMemberInfo& member : members)
        if (Slashes(member.fileName) == name) return &member;
    return nullptr;
}

int64_t LastWriteUnixTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return ArcFileTimeToUnixTime(data.ftLastWriteTime);
}

// 60 + 1 + 74 bytes: over the 100 of the name field, within ustar's prefix.
const std::string LongFolder(60, 'f');
const std::string LongName = LongFolder + "\\" + std::string(70, 'n') + ".txt";

}  // namespace

TEST_F(TarLibraryRead, GnuTarArchivesOfEveryFormatListCheckAndExtract) {
    std::string folder = MakeScratchFolder("tar_read_formats");
    std::string src = folder + "src\\";
    const std::string text = CompressibleText(300000), noise = RandomBytes(70000, 5);
    ASSERT_TRUE(PutFile(src, "text.txt", text));
    ASSERT_TRUE(PutFile(src, "noise.bin", noise));
    ASSERT_TRUE(PutFile(src, "empty.txt", ""));
    ASSERT_TRUE(PutFile(src, "sub\\deep.txt", "deep"));
    ASSERT_TRUE(PutFile(src, "ro.txt", "read only"));
    ASSERT_TRUE(PutFile(src, LongName, "long"));
    CreateDirectoryA((src + "hollow").c_str(), nullptr);
    std::string unixSrc = ShellQuote(UnixPath(src));
    ASSERT_EQ(RunUnixCommand("cd " + unixSrc + " && chmod 444 ro.txt && touch -d '2001-02-03 04:05:06 UTC' text.txt"), 0);
    std::vector<TarTreeFile> expected = TarTreeBelow(src);
    ASSERT_EQ(expected.size(), 9u);

    struct Case {
        const char* name;
        std::string make;  // Run in the source folder; writes the archive to $A.
        bool gzip;
    };
    const Case cases[] = {
        {"gnu", "tar --format=gnu -cf \"$A\" *", false},
        {"ustar", "tar --format=ustar -cf \"$A\" *", false},
        {"pax", "tar --format=pax -cf \"$A\" *", false},
        {"gnu, names with ./", "tar --format=gnu -cf \"$A\" .", false},
        {"gnu gzip", "tar --format=gnu -czf \"$A\" *", true},
        {"pax gzip", "tar --format=pax -czf \"$A\" *", true},
        {"gzip in two members", "tar -cf - * > ../whole.tar && head -c 150000 ../whole.tar | gzip > \"$A\" && "
                                "tail -c +150001 ../whole.tar | gzip >> \"$A\"", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = folder + "case" + std::to_string(index++) + (c.gzip ? ".tgz" : ".tar");
        ASSERT_EQ(RunUnixCommand("cd " + unixSrc + " && A=" + ShellQuote(UnixPath(archive)) + " && " + c.make), 0);

        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 1));
        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 2));
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListTarMembers(library, archive, &members));
        for (const TarTreeFile& file : expected) {
            bool isFolder = file.contents == "<folder>";
            std::string name = Slashes(file.name) + (isFolder ? "/" : "");
            const ArcMemberInfo* member = FindMember(members, name);
            ASSERT_NE(member, nullptr) << name;
            if (!isFolder) {
                EXPECT_EQ(member->uncompressedSize, file.contents.size()) << name;
            }
            EXPECT_EQ(member->attribute[3] == 'd', isFolder) << name << " " << member->attribute;
        }
        EXPECT_EQ(members.size(), expected.size()) << "no entry for the top folder ./";
        const ArcMemberInfo* ro = FindMember(members, "ro.txt");
        ASSERT_NE(ro, nullptr);
        EXPECT_EQ(ro->attribute[0], 'r');
        if (c.gzip) {
            EXPECT_LT(FindMember(members, "text.txt")->compressedSize, text.size() / 2);
        }

        std::string out = folder + "out" + std::to_string(index) + "\\";
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, "--use-directory=1 -xvf " + Quote(archive) + " " + Quote(out) + " *.*", &report), 0)
            << report;
        std::vector<TarTreeFile> extracted = TarTreeBelow(out);
        ASSERT_EQ(extracted.size(), expected.size()) << report;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(extracted[i].name, expected[i].name);
            EXPECT_TRUE(extracted[i].contents == expected[i].contents) << expected[i].name;
        }
        EXPECT_EQ(LastWriteUnixTime(out + "text.txt"), 981173106);
        EXPECT_TRUE(GetFileAttributesA((out + "ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
        EXPECT_FALSE(GetFileAttributesA((out + "text.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    }
}

TEST_F(TarLibraryRead, IgnoringFoldersAndChoosingMembers) {
    std::string folder = MakeScratchFolder("tar_read_select");
    std::string src = folder + "src\\";
    ASSERT_TRUE(PutFile(src, "top.txt", "top"));
    ASSERT_TRUE(PutFile(src, "dir\\inner.txt", "inner"));
    ASSERT_TRUE(PutFile(src, "dir\\more\\deeper.txt", "deeper"));
    std::string archive = folder + "a.tgz";
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(src)) + " && tar -czf " + ShellQuote(UnixPath(archive)) + " *"), 0);
    struct Case {
        const char* name;
        std::string switches, members;
        std::vector<std::string> files;
        int result;
    };
    const Case cases[] = {
        {"flat", "--use-directory=0 -xvf", "*.*", {"deeper.txt", "inner.txt", "top.txt"}, 0},
        {"one folder", "--use-directory=1 -xvf", "\"dir\\more\\*.*\"", {"dir", "dir\\more", "dir\\more\\deeper.txt"}, 0},
        {"one file, -xf", "-xf", "\"dir/inner.txt\"", {"dir", "dir\\inner.txt"}, 0},
        {"a name that matches nothing", "-xvf", "\"top.txt\" \"absent.txt\"", {"top.txt"}, ArcErrorNoMatch},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string out = folder + "out" + std::to_string(index++) + "\\";
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, c.switches + " " + Quote(archive) + " " + Quote(out) + " " + c.members, &report),
                  c.result)
            << c.name << ": " << report;
        std::vector<std::string> names = FilesBelow(out);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.files) << c.name << ": " << report;
    }
    std::string listing;
    EXPECT_EQ(RunCommand(library.Tar, "-tvf " + Quote(archive), &listing), 0);
    EXPECT_NE(listing.find("dir/more/deeper.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("-rw"), std::string::npos) << listing;
}

TEST_F(TarLibraryRead, NamesShiftJisBytesAndPaxUtf8) {
    std::string folder = MakeScratchFolder("tar_read_names");
    // 表ソ.txt as raw Shift-JIS bytes on the Unix side (both second bytes are
    // 0x5C), stored unchanged by GNU tar in the C locale.
    ASSERT_EQ(RunUnixCommand("mkdir -p " + ShellQuote(UnixPath(folder + "sjis")) + " && cd " +
                             ShellQuote(UnixPath(folder + "sjis")) + " && printf sjis > \"$(echo 955c835c2e747874 | xxd -r -p)\" && " +
                             "LANG=C LC_ALL=C tar --format=gnu -cf ../sjis.tar *"),
              0);
    // Pax names are UTF-8: one the code page has, one it lacks (é).
    std::string pax = TarPaxBytes({u8"path=日本語.txt"});
    TarHeaderFields fields;
    fields.name = "placeholder1";
    fields.size = 5;
    pax += TarMemberBytes(fields, "japan");
    pax += TarPaxBytes({u8"path=caf\u00e9.txt"});
    fields.name = "placeholder2";
    pax += TarMemberBytes(fields, "cafe!");
    fields.name = "plain.txt";
    pax += TarMemberBytes(fields, "plain") + TarEndBytes();
    ASSERT_TRUE(WriteWholeFile(folder + "pax.tar", pax));

    struct Case {
        const char* name;
        std::string archive;
        std::vector<std::string> listed;
        std::vector<TarTreeFile> extracted;
        std::wstring wideOnly;  // A file whose name code page 932 cannot spell.
        std::string wideContents;
    };
    const Case cases[] = {
        {"Shift-JIS bytes", folder + "sjis.tar", {"表ソ.txt"}, {{"表ソ.txt", "sjis"}}, L"", ""},
        {"pax UTF-8", folder + "pax.tar", {"日本語.txt", "caf_.txt", "plain.txt"},
         {{"plain.txt", "plain"}, {"日本語.txt", "japan"}}, L"caf\u00E9.txt", "cafe!"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListTarMembers(library, c.archive, &members));
        ASSERT_EQ(members.size(), c.listed.size());
        for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(std::string(members[i].fileName), c.listed[i]);
        std::string out = folder + "out" + std::to_string(index++) + "\\";
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(c.archive) + " " + Quote(out) + " *.*", &report), 0)
            << report;
        std::vector<TarTreeFile> extracted = TarTreeBelow(out);
        ASSERT_EQ(extracted.size(), c.extracted.size() + (c.wideOnly.empty() ? 0 : 1)) << report;
        for (const TarTreeFile& expected : c.extracted) {
            auto found = std::find_if(extracted.begin(), extracted.end(),
                                      [&](const TarTreeFile& file) { return file.name == expected.name; });
            ASSERT_NE(found, extracted.end()) << expected.name;
            EXPECT_EQ(found->contents, expected.contents);
        }
        if (!c.wideOnly.empty()) {
            std::string contents;
            ASSERT_TRUE(ReadWholeFileW(Widen(out) + c.wideOnly, &contents)) << report;
            EXPECT_EQ(c.wideContents, contents);
        }
    }
}

TEST_F(TarLibraryRead, LinksAreNeverFollowedAndHardLinksBecomeCopies) {
    std::string folder = MakeScratchFolder("tar_read_links");
    std::string src = UnixPath(folder + "src");
    // The symbolic link points nowhere, and Wine's folder removal leaves such a
    // link behind: a rerun starts afresh here.
    ASSERT_EQ(RunUnixCommand("rm -rf " + ShellQuote(src) + " && mkdir -p " + ShellQuote(src) + " && cd " + ShellQuote(src) +
                             " && printf target > target.txt && ln target.txt hard.txt && ln -s ../no_such_target.txt soft" +
                             " && tar -cf ../links.tar target.txt hard.txt soft"),
              0);
    std::string archive = folder + "links.tar";
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListTarMembers(library, archive, &members));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_STREQ(members[1].method, "link");
    EXPECT_STREQ(members[2].method, "symlink");

    struct Case {
        const char* name;
        std::string members;
        std::vector<TarTreeFile> files;
        const char* reported;
    };
    const Case cases[] = {
        {"all: the hard link is a copy, the symbolic link is skipped", "*.*",
         {{"hard.txt", "target"}, {"target.txt", "target"}}, "symbolic link"},
        {"the hard link alone: its target was not extracted", "\"hard.txt\"", {}, "hard link"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string out = folder + "out" + std::to_string(index++) + "\\";
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(out) + " " + c.members, &report),
                  ArcErrorSkippedMember)
            << c.name << ": " << report;
        EXPECT_NE(report.find(c.reported), std::string::npos) << c.name << ": " << report;
        std::vector<TarTreeFile> files = TarTreeBelow(out);
        ASSERT_EQ(files.size(), c.files.size()) << c.name << ": " << report;
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, c.files[i].name) << c.name;
            EXPECT_EQ(files[i].contents, c.files[i].contents) << c.name;
        }
    }
}

TEST_F(TarLibraryRead, EmptyArchivesAndNumbersInBase256) {
    std::string folder = MakeScratchFolder("tar_read_empty");
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) +
                             " && tar -cf empty.tar -T /dev/null && gzip -c empty.tar > empty.tgz" +
                             " && printf old > old.txt && touch -d '1950-06-01 00:00:00 UTC' old.txt" +
                             " && tar --format=gnu -cf old.tar old.txt"),
              0);
    for (const char* name : {"empty.tar", "empty.tgz"}) {
        std::string archive = folder + name;
        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 1)) << name;
        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 2)) << name;
        std::vector<ArcMemberInfo> members;
        EXPECT_TRUE(ListTarMembers(library, archive, &members)) << name;
        EXPECT_TRUE(members.empty()) << name;
    }
    // A size in base-256 (as GNU tar writes sizes of 8 GiB and more), here a
    // small one, and GNU tar's own negative time before 1970.
    TarHeaderFields fields;
    fields.name = "big.txt";
    fields.size = 6;
    std::string member = TarMemberBytes(fields, "sizes!");
    unsigned char* header = reinterpret_cast<unsigned char*>(&member[0]);
    memset(header + TarSizeOffset, 0, TarSizeWidth);
    header[TarSizeOffset] = 0x80;
    header[TarSizeOffset + TarSizeWidth - 1] = 6;
    memset(header + TarChecksumOffset, ' ', TarChecksumWidth);
    unsigned sum = 0;
    for (size_t i = 0; i < TarBlockSize; ++i) sum += header[i];
    snprintf(reinterpret_cast<char*>(header + TarChecksumOffset), 8, "%06o", sum);
    ASSERT_TRUE(WriteWholeFile(folder + "base256.tar", member + TarEndBytes()));

    std::string out = folder + "out\\";
    std::string report;
    for (const char* name : {"base256.tar", "old.tar"}) {
        EXPECT_TRUE(library.TarCheckArchive((folder + name).c_str(), 2)) << name;
        EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(folder + name) + " " + Quote(out), &report), 0) << report;
    }
    std::string contents;
    EXPECT_TRUE(ReadWholeFile(out + "big.txt", &contents));
    EXPECT_EQ(contents, "sizes!");
    EXPECT_EQ(LastWriteUnixTime(out + "old.txt"), -618105600);
}

TEST_F(TarLibraryRead, OtherCompressionsAreRecognisedAndRefused) {
    std::string folder = MakeScratchFolder("tar_read_refused");
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) +
                             " && printf x > x.txt && tar -cjf x.tar.bz2 x.txt && tar -cJf x.tar.xz x.txt"),
              0);
    const struct {
        const char* file;
        const char* named;
    } cases[] = {{"x.tar.bz2", "bzip2"}, {"x.tar.xz", "xz"}};
    for (const auto& c : cases) {
        std::string archive = folder + c.file;
        EXPECT_FALSE(library.TarCheckArchive(archive.c_str(), 1)) << c.file;
        EXPECT_EQ(library.TarOpenArchive(nullptr, archive.c_str(), 0), nullptr) << c.file;
        std::string report;
        EXPECT_EQ(RunCommand(library.Tar, "-xvf " + Quote(archive) + " " + Quote(folder + "out\\"), &report),
                  ArcErrorMethod)
            << c.file;
        EXPECT_NE(report.find(c.named), std::string::npos) << c.file << ": " << report;
    }
    EXPECT_EQ(GetFileAttributesA((folder + "out").c_str()), INVALID_FILE_ATTRIBUTES);
    std::string report;
    EXPECT_EQ(RunCommand(library.Tar, "-cjf " + Quote(folder + "new.tar.bz2") + " *.*", &report), ArcErrorNotSupported);
    EXPECT_NE(report.find("bzip2"), std::string::npos) << report;
}

// The listing decodes the whole stream, so it also gives the checks' verdicts;
// a check after it answers from them, and only while the file is unchanged.
TEST_F(TarLibraryRead, ChecksAfterAListingAnswerForTheFileAsItIsNow) {
    std::string folder = MakeScratchFolder("tar_read_check_after_list");
    TarHeaderFields fields;
    fields.name = "a.txt";
    fields.size = 5000;
    std::string sound = GzipBytes(TarMemberBytes(fields, std::string(5000, 'x')) + TarEndBytes());
    std::string badCrc = sound;
    badCrc[badCrc.size() - 6] ^= 0x55;  // Inside the CRC-32 of the trailer.
    std::string archive = folder + "a.tgz";
    struct Case {
        const char* what;
        const std::string& listed;  // The file when it is listed,
        const std::string& checked;  // and when it is checked right after.
        bool full;
    } cases[] = {
        {"sound", sound, sound, true},
        {"wrong CRC", badCrc, badCrc, false},
        {"sound, rewritten with a wrong CRC", sound, badCrc, false},
        {"wrong CRC, rewritten sound", badCrc, sound, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(archive, c.listed)) << c.what;
        std::vector<ArcMemberInfo> members;
        ASSERT_TRUE(ListTarMembers(library, archive, &members)) << c.what;
        EXPECT_EQ(members.size(), 1u) << c.what;
        ASSERT_TRUE(WriteWholeFile(archive, c.checked)) << c.what;
        EXPECT_EQ(library.TarCheckArchive(archive.c_str(), 2) != 0, c.full) << c.what;
        EXPECT_TRUE(library.TarCheckArchive(archive.c_str(), 1)) << c.what;
    }
    // A file cut short after its listing is refused.
    ASSERT_TRUE(WriteWholeFile(archive, sound));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(ListTarMembers(library, archive, &members));
    ASSERT_TRUE(WriteWholeFile(archive, sound.substr(0, sound.size() / 2)));
    EXPECT_FALSE(library.TarCheckArchive(archive.c_str(), 2));
}
