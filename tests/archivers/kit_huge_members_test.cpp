// Members of 4 GiB and more, in archives whose data part is a sparse file (the
// file system stores no zeros): every library reports 0xFFFFFFFF with the
// size flag in its member record, never a wrapped size, and gives the whole
// sizes through <prefix>GetOriginalSizeEx and <prefix>GetCompressedSizeEx.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "archivers/tar/tar_header.h"
#include "archivers/unlha32/lzh_header.h"
#include "tests/archivers/archiver_library.h"
#include "tests/support/test_paths.h"

namespace {

const uint64_t FiveGiB = 5ull << 30;

// Writes `head`, then makes the file `totalSize` bytes long without writing
// the rest: the zeros that follow read back, and take no room on the disk.
bool WriteSparse(const std::string& path, const std::string& head, uint64_t totalSize) {
    if (!WriteWholeFile(path, head)) return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(totalSize);
    bool done = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return done;
}

struct HugeCase {
    const char* library;
    const char* prefix;
    std::string archive;
};

}  // namespace

TEST(KitHugeMembers, FiveGiBMembersAreCappedFlaggedAndGivenWhole) {
    std::string folder = MakeScratchFolder("kit_huge_members");

    // tar: one header, 5 GiB of data, and the zero blocks that end the archive.
    TarHeaderFields fields;
    fields.name = "huge.bin";
    fields.size = FiveGiB;
    std::string tarHead(TarBlockSize, '\0');
    TarBuildHeader(fields, reinterpret_cast<unsigned char*>(&tarHead[0]));
    ASSERT_TRUE(WriteSparse(folder + "huge.tar", tarHead, TarBlockSize + FiveGiB + 2 * TarBlockSize));

    // LZH: a level-2 stored member with 64-bit sizes, then the end mark (a zero byte).
    LzhNewHeader header = {};
    header.method = "-lh0-";
    header.compressedSize = FiveGiB;
    header.originalSize = FiveGiB;
    header.name = "huge.bin";
    header.attributes = FILE_ATTRIBUTE_ARCHIVE;
    std::vector<uint8_t> lzhHead = LzhBuildLevel2Header(header);
    ASSERT_TRUE(WriteSparse(folder + "huge.lzh", std::string(lzhHead.begin(), lzhHead.end()),
                            lzhHead.size() + FiveGiB + 1));

    const HugeCase cases[] = {
        {"tar32.dll", "Tar", folder + "huge.tar"},
        {"unlha32.dll", "Unlha", folder + "huge.lzh"},
    };
    for (const HugeCase& c : cases) {
        ArchiverLibrary library(c.library, c.prefix);
        ASSERT_TRUE(library.Loaded()) << c.library;
        ASSERT_TRUE(library.getOriginalSizeEx && library.getCompressedSizeEx) << c.library;
        HARC archive = library.openArchive(nullptr, c.archive.c_str(), 0);
        ASSERT_NE(archive, nullptr) << c.library;
        ArcMemberInfo member = {};
        LONGLONG size = 0;
        EXPECT_FALSE(library.getOriginalSizeEx(archive, &size)) << c.library << ": before the first search";
        ASSERT_EQ(library.findFirst(archive, "*.*", &member), 0) << c.library;
        EXPECT_STREQ(member.fileName, "huge.bin") << c.library;
        EXPECT_EQ(member.uncompressedSize, 0xFFFFFFFFu) << c.library;
        EXPECT_EQ(member.compressedSize, 0xFFFFFFFFu) << c.library;
        EXPECT_TRUE(member.flag & ArcFlagSizeOver32) << c.library;
        EXPECT_EQ(member.ratio, 1000) << c.library << ": the ratio of the whole sizes";
        ASSERT_TRUE(library.getOriginalSizeEx(archive, &size)) << c.library;
        EXPECT_EQ(static_cast<uint64_t>(size), FiveGiB) << c.library;
        ASSERT_TRUE(library.getCompressedSizeEx(archive, &size)) << c.library;
        EXPECT_EQ(static_cast<uint64_t>(size), FiveGiB) << c.library;
        EXPECT_EQ(library.findNext(archive, &member), -1) << c.library;
        EXPECT_FALSE(library.getOriginalSizeEx(archive, &size)) << c.library << ": after the last member";
        EXPECT_EQ(library.closeArchive(archive), 0) << c.library;
    }
    DeleteFileA((folder + "huge.tar").c_str());
    DeleteFileA((folder + "huge.lzh").c_str());
}
