// The ZIP reader and writer below the two libraries: round trips, encryption,
// updates that must not lose the old archive, and damaged input.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "archivers/zip/zip_directory.h"
#include "archivers/zip/zip_member_reader.h"
#include "archivers/zip/zip_writer.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

bool AppendToString(void* context, const uint8_t* data, size_t length) {
    std::string* text = static_cast<std::string*>(context);
    if (text->size() + length > (64u << 20)) return false;
    text->append(reinterpret_cast<const char*>(data), length);
    return true;
}

// Reads every member of an archive into memory: name -> contents.
struct ReadBack {
    ZipStatus status = ZipStatus::CannotOpen;
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<MemberResult> results;
};

ReadBack ReadAll(const std::string& archive, const char* password = nullptr) {
    ReadBack back;
    ArcFile file;
    if (!ArcOpenForReading(&file, archive.c_str())) return back;
    ZipDirectory directory;
    std::string detail;
    back.status = ReadZipDirectory(&file, &directory, &detail);
    if (back.status == ZipStatus::Ok) {
        for (const ZipMember& member : directory.members) {
            std::string contents;
            uint64_t start = 0;
            MemberResult result = MemberResult::Damaged;
            if (LocateMemberData(&file, directory, member, &start, &detail) == ZipStatus::Ok)
                result = ReadMemberData(&file, start, member, password, AppendToString, &contents, &detail);
            back.members.push_back({member.name, contents});
            back.results.push_back(result);
        }
    }
    ArcCloseFile(&file);
    return back;
}

std::vector<ZipSource> Sources(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<ZipSource> sources;
    for (const std::string& name : names) {
        ZipSource source;
        source.isFolder = !name.empty() && name.back() == '/';
        source.name = name;
        std::string path = name;
        for (char& c : path)
            if (c == '/') c = '\\';
        source.path = folder + path;
        if (source.isFolder) source.path.pop_back();
        sources.push_back(source);
    }
    return sources;
}

}  // namespace

TEST(ZipCore, RoundTripThroughOwnReaderAndInfoZip) {
    std::string folder = MakeScratchFolder("zip_core_roundtrip");
    std::string in = folder + "in\\";
    CreateDirectoryA(in.c_str(), nullptr);
    const std::string text = CompressibleText(300000), noise = RandomBytes(70000, 3);
    ASSERT_TRUE(PutFile(in, "text.txt", text));
    ASSERT_TRUE(PutFile(in, "noise.bin", noise));
    ASSERT_TRUE(PutFile(in, "empty.txt", ""));
    ASSERT_TRUE(PutFile(in, "sub\\deep.txt", "deep"));
    CreateDirectoryA((in + "hollow").c_str(), nullptr);

    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string archive = folder + "out" + std::to_string(level) + ".zip";
        ZipWriteOptions options;
        options.level = level;
        std::string detail;
        ASSERT_EQ(WriteZipArchive(archive.c_str(),
                                    Sources(in, {"text.txt", "noise.bin", "empty.txt", "sub/", "sub/deep.txt",
                                                 "hollow/"}),
                                    options, nullptr, nullptr, &detail), ZipWriteResult::Ok)
            << detail;
        ReadBack back = ReadAll(archive);
        ASSERT_EQ(back.status, ZipStatus::Ok);
        ASSERT_EQ(back.members.size(), 6u);
        EXPECT_EQ(back.members[0].second, text);
        EXPECT_EQ(back.members[1].second, noise);
        EXPECT_EQ(back.members[2].second, "");
        EXPECT_EQ(back.members[4].second, "deep");
        for (size_t i = 0; i < back.results.size(); ++i) EXPECT_EQ(back.results[i], MemberResult::Ok) << i;

        std::string out = folder + "unzipped" + std::to_string(level) + "\\";
        ASSERT_EQ(RunUnixCommand("unzip -qq " + ShellQuote(UnixPath(archive)) + " -d " + ShellQuote(UnixPath(out))), 0);
        std::string got;
        ASSERT_TRUE(ReadWholeFile(out + "text.txt", &got));
        EXPECT_TRUE(got == text);
        ASSERT_TRUE(ReadWholeFile(out + "noise.bin", &got));
        EXPECT_TRUE(got == noise);
        EXPECT_NE(GetFileAttributesA((out + "hollow").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(RunUnixCommand("7zz t -bd " + ShellQuote(UnixPath(archive)) + " >/dev/null"), 0);
    }
}

TEST(ZipCore, EncryptedMembersReadWithThePasswordOnly) {
    std::string folder = MakeScratchFolder("zip_core_crypt");
    const std::string text = CompressibleText(50000);
    ASSERT_TRUE(PutFile(folder, "secret.txt", text));
    ASSERT_TRUE(PutFile(folder, "stored.bin", RandomBytes(1000, 9)));
    std::string archive = folder + "crypt.zip";
    ZipWriteOptions options;
    options.password = "pa55-ワード";
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"secret.txt", "stored.bin"}), options, nullptr,
                                nullptr, &detail), ZipWriteResult::Ok)
        << detail;

    ReadBack good = ReadAll(archive, "pa55-ワード");
    ASSERT_EQ(good.members.size(), 2u);
    EXPECT_EQ(good.results[0], MemberResult::Ok);
    EXPECT_EQ(good.members[0].second, text);
    EXPECT_EQ(good.results[1], MemberResult::Ok);

    ReadBack wrong = ReadAll(archive, "wrong");
    for (MemberResult result : wrong.results) EXPECT_EQ(result, MemberResult::WrongPassword);
    ReadBack none = ReadAll(archive, nullptr);
    for (MemberResult result : none.results) EXPECT_EQ(result, MemberResult::WrongPassword);

    // Info-ZIP and 7-Zip read the encryption too (ASCII password on their side).
    std::string ascii = folder + "ascii.zip";
    options.password = "s3cret";
    ASSERT_EQ(WriteZipArchive(ascii.c_str(), Sources(folder, {"secret.txt"}), options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    EXPECT_EQ(RunUnixCommand("unzip -qq -P s3cret " + ShellQuote(UnixPath(ascii)) + " -d " +
                             ShellQuote(UnixPath(folder + "u\\"))), 0);
    std::string got;
    ASSERT_TRUE(ReadWholeFile(folder + "u\\secret.txt", &got));
    EXPECT_TRUE(got == text);
    EXPECT_EQ(RunUnixCommand("7zz t -bd -ps3cret " + ShellQuote(UnixPath(ascii)) + " >/dev/null"), 0);
    EXPECT_NE(RunUnixCommand("7zz t -bd -pnope " + ShellQuote(UnixPath(ascii)) + " >/dev/null 2>&1"), 0);
}

TEST(ZipCore, AddingReplacesSameNamesAndFailureKeepsTheOldArchive) {
    std::string folder = MakeScratchFolder("zip_core_update");
    ASSERT_TRUE(PutFile(folder, "a.txt", "first a"));
    ASSERT_TRUE(PutFile(folder, "b.txt", "first b"));
    std::string archive = folder + "u.zip";
    ZipWriteOptions options;
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"a.txt", "b.txt"}), options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    ASSERT_TRUE(PutFile(folder, "A.TXT", "second a"));  // Same file on Windows, new contents.
    ASSERT_TRUE(PutFile(folder, "c.txt", "c"));
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"A.TXT", "c.txt"}), options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    ReadBack back = ReadAll(archive);
    ASSERT_EQ(back.members.size(), 3u);
    EXPECT_EQ(back.members[0].first, "A.TXT");
    EXPECT_EQ(back.members[0].second, "second a");
    EXPECT_EQ(back.members[1].second, "first b");
    EXPECT_EQ(back.members[2].second, "c");

    std::string before;
    ASSERT_TRUE(ReadWholeFile(archive, &before));
    std::vector<ZipSource> broken = Sources(folder, {"b.txt", "missing.txt"});
    EXPECT_NE(WriteZipArchive(archive.c_str(), broken, options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(archive, &after));
    EXPECT_TRUE(before == after);
    // No temporary file is left beside it.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    // A file that is not a ZIP archive is never overwritten by adding to it.
    ASSERT_TRUE(PutFile(folder, "not.zip", "plain text, not an archive"));
    EXPECT_NE(WriteZipArchive((folder + "not.zip").c_str(), Sources(folder, {"c.txt"}), options, nullptr, nullptr,
                                 &detail), ZipWriteResult::Ok);
    ASSERT_TRUE(ReadWholeFile(folder + "not.zip", &after));
    EXPECT_EQ(after, "plain text, not an archive");
}

TEST(ZipCore, SelfExtractingPrefixIsFoundThroughTheEndRecord) {
    std::string folder = MakeScratchFolder("zip_core_prefix");
    ASSERT_TRUE(PutFile(folder, "m.txt", CompressibleText(5000)));
    ASSERT_TRUE(PutFile(folder, "stub.exe", "MZ" + RandomBytes(3000, 1)));
    std::string archive = folder + "m.zip";
    ZipWriteOptions options;
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"m.txt"}), options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    // Made by us (offsets moved) and by plain concatenation (offsets not moved).
    std::string program = folder + "m.exe";
    ASSERT_TRUE(WriteSelfExtracting(archive.c_str(), (folder + "stub.exe").c_str(), program.c_str(), &detail)) << detail;
    std::string stub, zip;
    ASSERT_TRUE(ReadWholeFile(folder + "stub.exe", &stub));
    ASSERT_TRUE(ReadWholeFile(archive, &zip));
    ASSERT_TRUE(WriteWholeFile(folder + "cat.exe", stub + zip));
    for (const char* name : {"m.exe", "cat.exe"}) {
        ReadBack back = ReadAll(folder + name);
        ASSERT_EQ(back.status, ZipStatus::Ok) << name;
        ASSERT_EQ(back.members.size(), 1u) << name;
        EXPECT_EQ(back.results[0], MemberResult::Ok) << name;
        EXPECT_EQ(back.members[0].second, CompressibleText(5000)) << name;
    }
    EXPECT_EQ(RunUnixCommand("unzip -tqq " + ShellQuote(UnixPath(program))), 0);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(program, &written));
    EXPECT_EQ(written.substr(0, stub.size()), stub);
}

TEST(ZipCore, Zip64RecordsCarrySizesPast4GB) {
    // A hand-made archive: one member of 5 GB as the ZIP64 fields give it, and a
    // ZIP64 end record with its locator; Info-ZIP writes the same with -fz.
    std::string folder = MakeScratchFolder("zip_core_zip64");
    std::string data = "not really compressed";
    const uint64_t huge = 5ull << 30;
    std::string bytes = HandMadeZip64Archive("huge.bin", data, huge);
    ASSERT_TRUE(WriteWholeFile(folder + "big.zip", bytes));

    ZipDirectory directory;
    std::string detail;
    ASSERT_EQ(ReadZipDirectory((folder + "big.zip").c_str(), &directory, &detail), ZipStatus::Ok) << detail;
    ASSERT_EQ(directory.members.size(), 1u);
    EXPECT_EQ(directory.members[0].uncompressedSize, huge);
    EXPECT_EQ(directory.members[0].compressedSize, data.size());

    // And Info-ZIP's own ZIP64 form.
    ASSERT_TRUE(PutFile(folder, "small.txt", "small"));
    ASSERT_EQ(RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) + " && zip -qfz z64.zip small.txt"), 0);
    ReadBack back = ReadAll(folder + "z64.zip");
    ASSERT_EQ(back.status, ZipStatus::Ok);
    ASSERT_EQ(back.members.size(), 1u);
    EXPECT_EQ(back.members[0].second, "small");
}

TEST(ZipCore, DamagedArchivesGiveErrorsAndNeverRunAway) {
    std::string folder = MakeScratchFolder("zip_core_damage");
    ASSERT_TRUE(PutFile(folder, "a.txt", CompressibleText(20000)));
    ASSERT_TRUE(PutFile(folder, "b.txt", CompressibleText(3000)));
    std::string archive = folder + "good.zip";
    ZipWriteOptions options;
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"a.txt", "b.txt"}), options, nullptr, nullptr, &detail), ZipWriteResult::Ok);
    std::string good;
    ASSERT_TRUE(ReadWholeFile(archive, &good));
    size_t end = good.size() - EndRecordSize;
    size_t central = good.find(std::string("PK\1\2", 4));  // The first central header.
    ASSERT_NE(central, std::string::npos);

    struct Case {
        const char* name;
        std::string bytes;
    };
    auto patched = [&](size_t at, const std::string& with) {
        std::string copy = good;
        copy.replace(at, with.size(), with);
        return copy;
    };
    std::vector<Case> cases = {
        {"empty file", ""},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the end record", good.substr(0, end)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"central size too big", patched(end + 12, std::string("\xFF\xFF\xFF\x0F", 4))},
        {"central offset too big", patched(end + 16, std::string("\xFF\xFF\xFF\x0F", 4))},
        {"more members than fit", patched(end + 8, std::string("\xFF\x7F\xFF\x7F", 4))},
        {"name length past the directory", patched(central + 28, std::string("\xFF\xFF", 2))},
        {"local header offset past the data", patched(central + 42, std::string("\xFF\xFF\xFF\x00", 4))},
        {"compressed size past the data", patched(central + 20, std::string("\xFF\xFF\xFF\x00", 4))},
        {"uncompressed size too small", patched(central + 24, std::string("\x10\x00\x00\x00", 4))},
        {"uncompressed size too big", patched(central + 24, std::string("\xFF\xFF\x00\x00", 4))},
        {"CRC wrong", patched(central + 16, std::string("\x01\x02\x03\x04", 4))},
        {"deflate data garbage", patched(40, RandomBytes(200, 5))},
        {"unknown method", patched(central + 10, std::string("\x63\x00", 2))},
    };
    for (const Case& c : cases) {
        std::string path = folder + "case.zip";
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        ReadBack back = ReadAll(path);
        bool failed = back.status != ZipStatus::Ok;
        for (MemberResult result : back.results) failed = failed || result != MemberResult::Ok;
        EXPECT_TRUE(failed) << c.name;
    }

    // Random damage anywhere: every run ends, with or without an error.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::string copy = good;
        std::string noise = RandomBytes(8, seed);
        for (int i = 0; i < 4; ++i) copy[(static_cast<uint8_t>(noise[i]) * 131 + seed * 977) % copy.size()] = noise[i + 4];
        ASSERT_TRUE(WriteWholeFile(folder + "fuzz.zip", copy));
        ReadAll(folder + "fuzz.zip");
    }
}

// Local headers read through the window are the ones a read per header gives,
// whatever order the directory lists the members in, with a member far enough
// behind the others to need a read of its own, and with a damaged header.
TEST(ZipCore, HeaderWindowLocatesMembersAsSingleReadsDo) {
    std::string folder = MakeScratchFolder("zip_core_header_window");
    std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "far.bin", "d.txt", "e.txt"};
    for (const std::string& name : names)
        ASSERT_TRUE(PutFile(folder, name, name == "far.bin" ? RandomBytes(70000, 3) : CompressibleText(100)));
    std::string archive = folder + "window.zip";
    ZipWriteOptions options;
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, names), options, nullptr, nullptr, &detail),
              ZipWriteResult::Ok);
    ZipDirectory stored;
    ASSERT_EQ(ReadZipDirectory(archive.c_str(), &stored, &detail), ZipStatus::Ok) << detail;
    std::string good;
    ASSERT_TRUE(ReadWholeFile(archive, &good));
    std::string damaged = good;
    damaged[static_cast<size_t>(stored.members[2].localHeaderOffset)] = 'X';

    for (const std::string* bytes : {&good, &damaged}) {
        ASSERT_TRUE(WriteWholeFile(archive, *bytes));
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(bytes == &good ? "good" : "damaged") + (reversed ? ", reversed" : ""));
            ZipDirectory directory;
            ASSERT_EQ(ReadZipDirectory(archive.c_str(), &directory, &detail), ZipStatus::Ok) << detail;
            if (reversed) std::reverse(directory.members.begin(), directory.members.end());
            ArcFile file;
            ASSERT_TRUE(ArcOpenForReading(&file, archive.c_str()));
            ZipHeaderWindow window;
            int failures = 0;
            for (size_t i = 0; i < directory.members.size(); ++i) {
                const ZipMember& member = directory.members[i];
                uint64_t single = 0, windowed = 0;
                ZipStatus alone = LocateMemberData(&file, directory, member, &single, &detail);
                ZipStatus through = LocateMemberData(&file, directory, member, &windowed, &detail, &window, i);
                EXPECT_EQ(alone, through) << member.name;
                EXPECT_EQ(single, windowed) << member.name;
                if (through != ZipStatus::Ok) ++failures;
            }
            ArcCloseFile(&file);
            EXPECT_EQ(failures, bytes == &good ? 0 : 1);
        }
    }
}

TEST(ZipCore, MembersPast4GBAreWrittenWithZip64Records) {
    // A sparse file of 4 GB + 1 MB of zeros: quick to make, quick to deflate.
    std::string folder = MakeScratchFolder("zip_core_big");
    const uint64_t size = (4ull << 30) + (1u << 20);
    ASSERT_EQ(RunUnixCommand("truncate -s " + std::to_string(size) + " " + ShellQuote(UnixPath(folder + "zeros.bin"))), 0);
    ASSERT_TRUE(PutFile(folder, "after.txt", "after the big one"));
    std::string archive = folder + "big.zip";
    ZipWriteOptions options;
    options.level = 1;
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), Sources(folder, {"zeros.bin", "after.txt"}), options, nullptr, nullptr,
                              &detail),
              ZipWriteResult::Ok)
        << detail;
    DeleteFileA((folder + "zeros.bin").c_str());
    ZipDirectory directory;
    ASSERT_EQ(ReadZipDirectory(archive.c_str(), &directory, &detail), ZipStatus::Ok) << detail;
    ASSERT_EQ(directory.members.size(), 2u);
    EXPECT_EQ(directory.members[0].uncompressedSize, size);
    ReadBack back = ReadAll(archive);
    ASSERT_EQ(back.results.size(), 2u);
    EXPECT_EQ(back.results[0], MemberResult::WriteFailed) << "the 4 GB member does not fit the test's memory sink";
    EXPECT_EQ(back.results[1], MemberResult::Ok);
    EXPECT_EQ(back.members[1].second, "after the big one");
    // Info-ZIP reads the ZIP64 sizes too (listing only: testing 4 GB takes long).
    EXPECT_EQ(RunUnixCommand("unzip -l " + ShellQuote(UnixPath(archive)) + " | grep -q " + std::to_string(size)), 0);
}

namespace {

// A sink that takes `room` bytes and then fails, as a full disk does.
struct FillingSink {
    uint64_t room;
    uint64_t taken = 0;
    int calls = 0;
};

bool FillUp(void* context, const uint8_t*, size_t length) {
    FillingSink* sink = static_cast<FillingSink*>(context);
    ++sink->calls;
    if (length > sink->room - sink->taken) return false;
    sink->taken += length;
    return true;
}

}  // namespace

TEST(ZipCore, ExpansionStopsCleanlyWhenTheDiskIsFull) {
    // 64 MB of zeros shrink to a few dozen KB: a small bomb whose output
    // meets a disk with 1 MB free. The reading stops at the first refusal.
    std::string folder = MakeScratchFolder("zip_core_full");
    std::string unixFolder = ShellQuote(UnixPath(folder));
    ASSERT_EQ(RunUnixCommand("cd " + unixFolder + " && truncate -s 64M zeros.bin && zip -q deflate.zip zeros.bin && " +
                             "7zz a -tzip -bd -bso0 -mm=Deflate64 deflate64.zip zeros.bin && rm zeros.bin"),
              0);
    for (const char* name : {"deflate.zip", "deflate64.zip"}) {
        ArcFile file;
        ASSERT_TRUE(ArcOpenForReading(&file, (folder + name).c_str())) << name;
        ZipDirectory directory;
        std::string detail;
        ASSERT_EQ(ReadZipDirectory(&file, &directory, &detail), ZipStatus::Ok) << name;
        ASSERT_EQ(directory.members.size(), 1u);
        EXPECT_LT(file.size, 1u << 20) << name;
        uint64_t start = 0;
        ASSERT_EQ(LocateMemberData(&file, directory, directory.members[0], &start, &detail), ZipStatus::Ok) << name;
        FillingSink sink = {1u << 20};
        EXPECT_EQ(ReadMemberData(&file, start, directory.members[0], nullptr, FillUp, &sink, &detail),
                  MemberResult::WriteFailed)
            << name;
        EXPECT_NE(detail.find("disk full"), std::string::npos) << detail;
        EXPECT_LE(sink.taken, 1u << 20) << name;
        EXPECT_LE(sink.calls, 40) << name << ": nothing more is offered after the refusal";
        ArcCloseFile(&file);
    }
}

TEST(ZipCore, ArchiveBytesAreTheSameWhateverTheThreadCount) {
    // Small files, one that deflate cannot shrink, an empty one, a folder, and
    // one too large for the workers' memory (streamed by the writer itself).
    std::string folder = MakeScratchFolder("zip_core_threads");
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        ASSERT_TRUE(PutFile(folder, "src\\" + name, CompressibleText(1000 + 7919 * i)));
        names.push_back(name);
    }
    ASSERT_TRUE(PutFile(folder, "src\\noise.bin", RandomBytes(300000, 9)));
    ASSERT_TRUE(PutFile(folder, "src\\empty.txt", ""));
    ASSERT_TRUE(CreateDirectoryA((folder + "src\\sub").c_str(), nullptr));
    ASSERT_EQ(RunUnixCommand("truncate -s 70M " + ShellQuote(UnixPath(folder + "src\\large.bin"))), 0);
    for (const char* name : {"noise.bin", "empty.txt", "sub/", "large.bin"}) names.push_back(name);
    std::vector<ZipSource> sources = Sources(folder + "src\\", names);
    // One fixed time stamp, so that runs of the test can be compared too.
    for (const ZipSource& source : sources) {
        HANDLE file = CreateFileA(source.path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        FILETIME stamp = {0x2A3B4000u, 0x01D5C000u};
        if (file != INVALID_HANDLE_VALUE) SetFileTime(file, nullptr, nullptr, &stamp), CloseHandle(file);
    }

    std::string first;
    for (unsigned threads : {1u, 2u, 8u}) {
        std::string archive = folder + "t" + std::to_string(threads) + ".zip";
        ZipWriteOptions options;
        options.threads = threads;
        std::string detail;
        ASSERT_EQ(WriteZipArchive(archive.c_str(), sources, options, nullptr, nullptr, &detail), ZipWriteResult::Ok)
            << threads << ": " << detail;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(archive, &bytes));
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first) << threads << " threads give other bytes";
    }
    // The archive reads back, and Info-ZIP agrees; also encrypted.
    std::string archive = folder + "check.zip";
    ZipWriteOptions options;
    options.password = "pass-7";
    std::string detail;
    ASSERT_EQ(WriteZipArchive(archive.c_str(), sources, options, nullptr, nullptr, &detail), ZipWriteResult::Ok) << detail;
    EXPECT_EQ(RunUnixCommand("unzip -qq -t -P pass-7 " + ShellQuote(UnixPath(archive))), 0);
    ASSERT_TRUE(WriteWholeFile(archive, first));
    EXPECT_EQ(RunUnixCommand("unzip -qq -t " + ShellQuote(UnixPath(archive))), 0);
}
