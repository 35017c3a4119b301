// The same sources build for 32-bit and 64-bit Windows. Records that cross a
// boundary (to a library, a plug-in, another process) keep the layout their
// peers expect at the pointer size of the build; every program file of a
// build is of that build's machine type; and Pakelo.exe drives an archiver
// library that was built apart from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app/command_handover.h"
#include "archivers/common/archiver_api.h"
#include "dragdrop/drop_target.h"
#include "drivers/ace_records.h"
#include "drivers/archive_entry.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

const bool Is32Bit = sizeof(void*) == 4;

struct Layout {
    const char* field;
    size_t actual;
    size_t at32;  // Expected on 32-bit Windows.
    size_t at64;  // Expected on x86-64.
};

// The machine field of a PE file's header, 0 when it is not one.
WORD MachineOf(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes) || bytes.size() < 0x40) return 0;
    uint32_t peOffset;
    memcpy(&peOffset, bytes.data() + 0x3C, 4);
    if (peOffset > bytes.size() - 6 || bytes.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0) return 0;
    WORD machine;
    memcpy(&machine, bytes.data() + peOffset + 4, 2);
    return machine;
}

const WORD OwnMachine = Is32Bit ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;

}  // namespace

TEST(Architecture, RecordLayoutsMatchThePointerSize) {
    const Layout layouts[] = {
        {"COPYDATASTRUCT size", sizeof(COPYDATASTRUCT), 12, 24},
        {"COPYDATASTRUCT.cbData", offsetof(COPYDATASTRUCT, cbData), 4, 8},
        {"COPYDATASTRUCT.lpData", offsetof(COPYDATASTRUCT, lpData), 8, 16},
        {"DropNotification size", sizeof(DropNotification), 24, 40},
        {"DropNotification.effect", offsetof(DropNotification, effect), 4, 8},
        {"DropNotification.keyState", offsetof(DropNotification, keyState), 8, 12},
        {"DropNotification.format", offsetof(DropNotification, format), 12, 16},
        {"DropNotification.fileList", offsetof(DropNotification, fileList), 16, 24},
        {"DropNotification.dataObject", offsetof(DropNotification, dataObject), 20, 32},
        // The drag source's answer slot holds a memory handle.
        {"drag request result slot", sizeof(HGLOBAL), 4, 8},
        // unace.dll's open record starts with the archive path's pointer.
        {"AceOpenRecord size", sizeof(AceOpenRecord), 96, 104},
        {"AceOpenRecord.openMode", offsetof(AceOpenRecord, openMode), 4, 8},
        {"AceOpenRecord.openResult", offsetof(AceOpenRecord, openResult), 8, 12},
        // Records without pointers are the same on both.
        {"AceHeaderRecord size", sizeof(AceHeaderRecord), 568, 568},
        {"AceHeaderRecord.fileName", offsetof(AceHeaderRecord, fileName), 260, 260},
        {"ArchiveEntry size (plug-in and library record)", sizeof(ArchiveEntry), 560, 560},
        {"ArcMemberInfo size", sizeof(ArcMemberInfo), 560, 560},
        {"ArcMemberInfo.fileName", offsetof(ArcMemberInfo, fileName), 26, 26},
        {"PluginTableRecord.count", offsetof(PluginTableRecord, count), 384, 384},
        // The archive handle of the libraries travels as a pointer-sized value.
        {"HARC", sizeof(HARC), 4, 8},
    };
    for (const Layout& layout : layouts)
        EXPECT_EQ(layout.actual, Is32Bit ? layout.at32 : layout.at64) << layout.field;
}

TEST(Architecture, EveryProgramFileOfTheBuildHasItsMachineType) {
    std::vector<std::string> files;
    for (const char* pattern : {"*.exe", "*.dll", "*.pkx", "*.dat"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((BuildBinFolder() + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do files.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    for (const char* required : {"Pakelo.exe", "Instoro.pkx", "unlha32.dll", "unzip32.dll", "cab32.dll", "tar32.dll"})
        EXPECT_NE(std::find(files.begin(), files.end(), required), files.end()) << required;
    for (const std::string& file : files)
        EXPECT_EQ(MachineOf(BuildBinFolder() + file), OwnMachine) << file;
    std::string stand_in = TestProgramFolder() + "fakes\\fake_archiver.dll";
    EXPECT_EQ(MachineOf(stand_in), OwnMachine) << stand_in;
}

// The stand-in library of the tests, a separate product that Pakelo's build
// does not ship, put beside Pakelo.exe as unlha32.dll: the command line's
// extraction lists the archive through it and hands it the extraction.
TEST(Architecture, PakeloDrivesALibraryBuiltApartFromIt) {
    std::string program = MakeProgramFolder("arch_stand_in", {"Pakelo.exe"});
    ASSERT_TRUE(CopyFileA((TestProgramFolder() + "fakes\\fake_archiver.dll").c_str(), (program + "unlha32.dll").c_str(),
                          FALSE));
    std::string data = MakeScratchFolder("arch_stand_in_data");
    ASSERT_TRUE(WriteWholeFile(data + "a.lzh", "FAKE Unlha\r\n6 a.txt\r\n"));
    std::string trace = data + "trace.txt";
    SetEnvironmentVariableA("ARCHIVER_TRACE", trace.c_str());
    RunningProgram pakelo;
    ASSERT_TRUE(StartProgram(program + "Pakelo.exe", "e# -m0 -o0 -n0 -d\"" + data + "out\" \"" + data + "a.lzh\"",
                             &pakelo));
    int code = WaitForProgramExit(&pakelo, 20000);
    SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr);
    EXPECT_EQ(code, 1);
    std::string calls;
    ASSERT_TRUE(ReadWholeFile(trace, &calls));
    EXPECT_NE(calls.find("UnlhaCheckArchive\t" + data + "a.lzh"), std::string::npos) << calls;
    EXPECT_NE(calls.find("UnlhaFindFirst"), std::string::npos) << calls;
    size_t command = calls.find("\r\nUnlha\t");
    ASSERT_NE(command, std::string::npos) << calls;
    EXPECT_NE(calls.find(data + "a.lzh", command), std::string::npos) << calls;
}
