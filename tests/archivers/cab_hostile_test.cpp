// Hostile and damaged cabinets: names never leave the destination, bad sizes,
// counts, offsets and data end in an error, a member whose data is damaged is
// not written (an existing file of the same name is kept), names in UTF-8 are converted or
// refused, and the LZX decoder survives any input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "archivers/cab/cab_format.h"
#include "archivers/cab/cab_lzx.h"
#include "tests/archivers/cab_hand_made.h"
#include "tests/archivers/cab_library.h"
#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const TreeFile& file : ReadTree(folder)) names.push_back(file.name);
    return names;
}

void Set32(std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}
void Set16(std::string* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<char>(value);
    (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

}  // namespace

TEST(CabHostile, NamesStayInsideTheDestination) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    struct Row {
        const char* name;
        int result;
    };
    const Row rows[] = {
        {"..\\evil.txt", ArcErrorUnsafeName},
        {"sub\\..\\..\\..\\evil.txt", ArcErrorUnsafeName},
        {"C:\\evil.txt", ArcErrorUnsafeName},
        {"C:evil.txt", ArcErrorUnsafeName},
        {"\\\\server\\share\\evil.txt", ArcErrorUnsafeName},
        {"\\\\?\\C:\\evil.txt", ArcErrorUnsafeName},
        {"a.txt:evil.exe", ArcErrorUnsafeName},
        {"CON", ArcErrorUnsafeName},
        {"lpt1.txt", ArcErrorUnsafeName},
        {"trailing. ", ArcErrorUnsafeName},
        {"a<b>|?*.txt", ArcErrorUnsafeName},
        {"\\rooted.txt", ArcOk},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        std::string root = MakeScratchFolder("cab_hostile_name_" + std::to_string(i));
        std::string cabinet = root + "in.cab";
        ASSERT_TRUE(WriteWholeFile(cabinet, StoredCabinet({{row.name, "payload"}}))) << row.name;
        std::string out = root + "out\\";
        std::string report;
        EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), row.result)
            << row.name << ": " << report;
        std::vector<std::string> outside = NamesIn(root);
        outside.erase(std::remove_if(outside.begin(), outside.end(),
                                     [](const std::string& n) { return n == "in.cab" || n.compare(0, 3, "out") == 0; }),
                      outside.end());
        EXPECT_TRUE(outside.empty()) << row.name << ": " << outside.front();
        std::map<std::string, std::string> inside = FilesIn(out);
        ASSERT_EQ(inside.size(), 1u) << row.name << ": " << report;
        EXPECT_EQ(inside.begin()->second, "payload") << row.name;
        EXPECT_EQ(GetFileAttributesA("C:\\evil.txt"), INVALID_FILE_ATTRIBUTES) << row.name;
    }
}

TEST(CabHostile, DamagedCabinetsFailAndKeepExistingFiles) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    const std::string text = TextLikeData(70000, 41);
    const std::string good = StoredCabinet({{"a.txt", text}});
    const size_t data = HandFirstBlockAt(good) + CabDataHeaderSize;
    struct Row {
        const char* name;
        std::string bytes;
        bool intact = false;  // The member's own data is sound and is extracted all the same.
    };
    std::vector<Row> rows;
    rows.push_back({"cut in the data", good.substr(0, good.size() / 2)});
    rows.push_back({"cut in the records", good.substr(0, 50)});
    std::string flipped = good;
    flipped[data + 100] ^= 0x40;
    rows.push_back({"checksum mismatch", flipped});
    std::string huge = good;
    Set32(&huge, 44, 0xFFFFFFF0u);  // The file's size.
    rows.push_back({"file larger than its folder", huge});
    std::string offset = good;
    Set32(&offset, 48, 0x7FFFFFF0u);  // The file's offset.
    rows.push_back({"file offset past its folder", offset});
    std::string folders = good;
    Set16(&folders, HandFolderCountAt, 0xFFFF);
    rows.push_back({"65535 folders claimed", folders});
    std::string records = good;
    Set32(&records, HandFilesOffsetAt, 0x7FFFFFFFu);
    rows.push_back({"file records past the end", records});
    std::string size = good;
    Set32(&size, HandCabinetSizeAt, 0x7FFFFFFFu);
    rows.push_back({"cabinet size past the end", size});
    std::string blocks = good;
    Set16(&blocks, HandFolderRecordAt + 4, 0xFFFF);
    rows.push_back({"65535 blocks claimed", blocks, true});
    std::string folderIndex = good;
    Set16(&folderIndex, 52, 7);
    rows.push_back({"folder index out of range", folderIndex});
    std::string bigBlock = good;
    Set16(&bigBlock, data - 2, 0xFFFF);
    rows.push_back({"block uncompressed size over 32 KB", bigBlock});
    HandBlock garbage{RandomData(3000, 42), 32768, true};
    rows.push_back({"MSZIP garbage", HandCabinet(CabCompressionMszip, {garbage}, {{"a.txt", 32768, 0, 0}})});
    rows.push_back({"LZX garbage", HandCabinet(CabLzxCompressionType(17), {garbage}, {{"a.txt", 32768, 0, 0}})});
    rows.push_back({"LZX window 25", HandCabinet(CabLzxCompressionType(25), {garbage}, {{"a.txt", 32768, 0, 0}})});
    rows.push_back({"Quantum", HandCabinet(CabCompressionQuantum | (10 << 8), {garbage}, {{"a.txt", 32768, 0, 0}})});

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::string root = MakeScratchFolder("cab_damaged_" + std::to_string(i));
        std::string cabinet = root + "in.cab";
        ASSERT_TRUE(WriteWholeFile(cabinet, row.bytes)) << row.name;
        std::string out = root + "out\\";
        ASSERT_TRUE(PutFile(out, "a.txt", "precious")) << row.name;
        EXPECT_FALSE(library.checkArchive(cabinet.c_str(), 2)) << row.name;
        std::string report;
        EXPECT_NE(library.Run("-t " + Quoted(cabinet), &report), 0) << row.name << ": " << report;
        EXPECT_NE(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), 0)
            << row.name << ": " << report;
        std::map<std::string, std::string> expected = {{"a.txt", row.intact ? text : "precious"}};
        EXPECT_EQ(FilesDiffer(FilesIn(out), expected), "") << row.name << ": " << report;
        std::vector<ArcMemberInfo> members;
        library.List(cabinet, &members);  // May list or refuse; must not crash.
    }
}

// A header that claims no folders while its files name folder 0: every
// command answers an error, nothing is written, and listing survives.
TEST(CabHostile, CabinetWithoutFoldersIsAnErrorForEveryCommand) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string bytes = StoredCabinet({{"a.txt", "payload"}, {"b.txt", "more"}});
    Set16(&bytes, HandFolderCountAt, 0);
    std::string root = MakeScratchFolder("cab_no_folders");
    std::string cabinet = root + "in.cab";
    ASSERT_TRUE(WriteWholeFile(cabinet, bytes));
    EXPECT_FALSE(library.checkArchive(cabinet.c_str(), 1));
    EXPECT_FALSE(library.checkArchive(cabinet.c_str(), 2));
    std::vector<ArcMemberInfo> members;
    if (library.List(cabinet, &members)) {
        for (const ArcMemberInfo& member : members) EXPECT_STREQ(member.method, "UNKNOWN") << member.fileName;
    }
    std::string report;
    EXPECT_EQ(library.Run("-l " + Quoted(cabinet), &report), ArcErrorHeaderBroken) << report;
    EXPECT_NE(library.Run("-t " + Quoted(cabinet), &report), 0) << report;
    EXPECT_NE(report.find("a.txt: its folder does not exist, skipped."), std::string::npos) << report;
    std::string out = root + "out\\";
    EXPECT_NE(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), 0) << report;
    EXPECT_TRUE(FilesIn(out).empty()) << report;
}

// A name over the format's 255 bytes: that member is listed and skipped with
// its report line, the others are extracted.
TEST(CabHostile, MemberNameOver255BytesIsSkippedAndTheOthersExtracted) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    const std::string longName = std::string(296, 'n') + ".txt";
    std::vector<HandFile> files = {{"a.txt", 2, 0}, {longName, 2, 2}, {"b.txt", 2, 4}};
    std::string root = MakeScratchFolder("cab_long_name");
    std::string cabinet = root + "in.cab";
    ASSERT_TRUE(WriteWholeFile(cabinet, HandCabinet(CabCompressionStored, {{"aabbcc", 6, true}}, files)));
    EXPECT_TRUE(library.checkArchive(cabinet.c_str(), 1));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(library.List(cabinet, &members));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_STREQ(members[2].fileName, "b.txt");
    std::string out = root + "out\\", report;
    EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " *.*", &report), ArcErrorNameTooLong)
        << report;
    EXPECT_NE(report.find(longName + ": its name is longer than 255 bytes, skipped."), std::string::npos) << report;
    std::map<std::string, std::string> expected = {{"a.txt", "aa"}, {"b.txt", "cc"}};
    EXPECT_EQ(FilesDiffer(FilesIn(out), expected), "") << report;
}

TEST(CabHostile, Utf8NamesAreExtractedUnderTheirRealNames) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string root = MakeScratchFolder("cab_utf8_names");
    std::string cabinet = root + "in.cab";
    // 日本.txt in UTF-8, café.txt in UTF-8 (no é in code page 932), and a
    // Shift-JIS name kept as bytes (表: its second byte is 0x5C).
    std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt", cafe = "caf\xC3\xA9.txt", sjis = "\x95\x5C.txt";
    std::vector<HandFile> files = {{japanese, 2, 0, 0, 0xA0}, {cafe, 2, 2, 0, 0xA0}, {sjis, 2, 4, 0, 0x20}};
    ASSERT_TRUE(WriteWholeFile(cabinet, HandCabinet(CabCompressionStored, {{"aabbcc", 6, true}}, files)));
    std::vector<ArcMemberInfo> members;
    ASSERT_TRUE(library.List(cabinet, &members));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_STREQ(members[0].fileName, "日本.txt");
    EXPECT_STREQ(members[1].fileName, "caf_.txt");
    EXPECT_STREQ(members[2].fileName, "表.txt");
    // Selected by its listing form, café.txt is written under its real name.
    std::string out = root + "out\\", report;
    EXPECT_EQ(library.Run("-x " + Quoted(cabinet) + " " + Quoted(out) + " \"caf_.txt\" \"日本.txt\" \"表.txt\"", &report), 0)
        << report;
    std::string contents;
    ASSERT_TRUE(ReadWholeFileW(Widen(out) + L"caf\u00E9.txt", &contents)) << report;
    EXPECT_EQ("bb", contents);
    ASSERT_TRUE(ReadWholeFile(out + "日本.txt", &contents));
    EXPECT_EQ("aa", contents);
    ASSERT_TRUE(ReadWholeFile(out + "表.txt", &contents));
    EXPECT_EQ("cc", contents);
}

TEST(CabHostile, LzxDecoderSurvivesDamagedAndRandomFrames) {
    std::string text = TextLikeData(LzxFrameSize, 51);
    LzxEncoder encoder;
    ASSERT_TRUE(LzxStartEncoder(&encoder, 16));
    std::vector<uint8_t> frame;
    LzxEncodeFrame(&encoder, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &frame);
    std::mt19937 random(7);
    std::vector<uint8_t> output(LzxFrameSize + 64, 0xA5);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> input = frame;
        if (round < 200) {
            for (int k = 0; k <= round % 5; ++k) input[random() % input.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            if (round % 7 == 0) input.resize(random() % input.size());
        } else {
            input.resize(random() % 4000);
            for (uint8_t& b : input) b = static_cast<uint8_t>(random());
        }
        LzxDecoder decoder;
        ASSERT_TRUE(LzxStartDecoder(&decoder, 15 + round % 7));
        LzxDecodeFrame(&decoder, input.data(), input.size(), output.data(), LzxFrameSize);
        for (size_t i = LzxFrameSize; i < output.size(); ++i)
            ASSERT_EQ(output[i], 0xA5) << "round " << round << ": written past the frame";
    }
    LzxDecoder decoder;
    ASSERT_TRUE(LzxStartDecoder(&decoder, 16));
    ASSERT_TRUE(LzxDecodeFrame(&decoder, frame.data(), frame.size(), output.data(), LzxFrameSize));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(output.data()), LzxFrameSize), text);
}

TEST(CabHostile, MutatedCabinetsNeverCrashOrHang) {
    CabLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string root = MakeScratchFolder("cab_mutated");
    PutFiles(root + "src\\", {{"a.txt", TextLikeData(90000, 81)}, {"b.bin", RandomData(3000, 82)}, {"c\\d.txt", "d"}});
    std::mt19937 random(11);
    for (const char* method : {"-mz", "-ml[:16]", "-ms"}) {
        std::string good = root + "good.cab", report;
        DeleteFileA(good.c_str());
        ASSERT_EQ(library.RunIn(root + "src\\", std::string("-a -r ") + method + " " + Quoted(good) + " *.*", &report), 0)
            << report;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(good, &bytes));
        for (int round = 0; round < 60; ++round) {
            std::string mutated = bytes;
            // Mostly the records at the front, sometimes anywhere.
            for (int k = 0; k <= round % 4; ++k) {
                size_t at = round % 3 == 0 ? random() % mutated.size() : random() % std::min<size_t>(mutated.size(), 200);
                mutated[at] = static_cast<char>(random());
            }
            std::string path = root + "mutated.cab";
            ASSERT_TRUE(WriteWholeFile(path, mutated));
            library.checkArchive(path.c_str(), 2);
            std::vector<ArcMemberInfo> members;
            library.List(path, &members);
            library.Run("-t " + Quoted(path), &report);
            std::string out = root + "out\\";
            library.Run("-x " + Quoted(path) + " " + Quoted(out) + " *.*", &report);
        }
        std::vector<std::string> outside = NamesIn(root);
        for (const std::string& name : outside)
            EXPECT_TRUE(name == "good.cab" || name == "mutated.cab" || name.compare(0, 3, "src") == 0 ||
                        name.compare(0, 3, "out") == 0)
                << method << ": " << name;
    }
}
