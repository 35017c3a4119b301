// Every export of the ZIP libraries leaves one trace line with its arguments.
#include <gtest/gtest.h>

#include "tests/archivers/archiver_library.h"
#include "tests/archivers/zip_library_harness.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TEST(ZipTrace, OneLinePerExportedCall) {
    ZipLibraries libraries;
    ASSERT_TRUE(LoadZipLibraries(&libraries));
    std::string root = MakeScratchFolder("zip_trace");
    ASSERT_TRUE(PutFile(root, "a.txt", "a"));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(root.c_str());
    std::string archive = root + "t.zip";
    std::string trace = root + "trace.txt";
    SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
    libraries.ZipGetVersion();
    std::string zipCommand = "-r -S -v -9 " + Quote(archive) + " \"a.txt\" ";
    RunCommand(libraries.Zip, zipCommand);
    libraries.UnZipGetVersion();
    libraries.UnZipCheckArchive(archive.c_str(), 2);
    std::string unzipCommand = "-x1 " + Quote(archive) + " " + Quote(root + "out\\") + " *.*";
    RunCommand(libraries.UnZip, unzipCommand);
    HARC handle = libraries.UnZipOpenArchive(nullptr, archive.c_str(), 0);
    ArcMemberInfo member;
    libraries.UnZipFindFirst(handle, "*.*", &member);
    libraries.UnZipFindNext(handle, &member);
    libraries.UnZipCloseArchive(handle);
    HMODULE zip32 = LoadLibraryA((BuildBinFolder() + "zip32.dll").c_str());
    typedef void(WINAPI * ZpVersionFunction)(void*);
    ZpVersionFunction version =
        reinterpret_cast<ZpVersionFunction>(reinterpret_cast<void*>(GetProcAddress(zip32, "ZpVersion")));
    ASSERT_NE(version, nullptr);
    version(nullptr);
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    libraries.UnZipGetVersion();
    FreeLibrary(zip32);
    SetCurrentDirectoryA(previous);
    FreeZipLibraries(&libraries);

    std::string text;
    ASSERT_TRUE(ReadWholeFile(trace, &text));
    unsigned long long number = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle));
    std::vector<std::string> expected = {
        "ZipGetVersion",
        "Zip\t" + NullHandleText() + "\t" + zipCommand + "\t65535",
        "UnZipGetVersion",
        "UnZipCheckArchive\t" + archive + "\t2",
        "UnZip\t" + NullHandleText() + "\t" + unzipCommand + "\t65535",
        "UnZipOpenArchive\t" + NullHandleText() + "\t" + archive + "\t0",
        "UnZipFindFirst\t" + std::to_string(number) + "\t*.*",
        "UnZipFindNext\t" + std::to_string(number),
        "UnZipCloseArchive\t" + std::to_string(number),
        "ZpVersion\t" + NullHandleText(),
    };
    EXPECT_EQ(expected, Lines(text));
}
