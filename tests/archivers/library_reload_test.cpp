// Every library of the build can be loaded and freed again as often as a long
// session needs: nothing that the process has only a fixed number of (its
// thread-local storage indexes) is lost per load. Before this held, the 32-bit
// process aborted after about a thousand loads in all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

// The thread-local storage index the next TlsAlloc would hand out: the lowest
// free one, so it moves up when an index is lost.
DWORD NextFreeTlsIndex() {
    DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
    return index;
}

TEST(LibraryReload, LoadingAndFreeingLosesNoThreadStorageIndex) {
    const char* libraries[] = {"unlha32.dll", "Zip32j.dll", "unzip32.dll", "zip32.dll", "Izip32j.dll",
                               "Zcrypt32.dll", "cab32.dll", "tar32.dll", "unarj32j.dll", "unrar32.dll",
                               "Instoro.pkx"};
    for (const char* name : libraries) {
        const std::string path = BuildBinFolder() + name;
        HMODULE first = LoadLibraryA(path.c_str());
        ASSERT_TRUE(first != nullptr) << path << ": error " << GetLastError();
        FreeLibrary(first);
        const DWORD before = NextFreeTlsIndex();
        for (int round = 0; round < 20; ++round) {
            HMODULE library = LoadLibraryA(path.c_str());
            ASSERT_TRUE(library != nullptr) << name << ", round " << round;
            FreeLibrary(library);
        }
        EXPECT_EQ(NextFreeTlsIndex(), before) << name << " keeps an index per load";
    }
}

}  // namespace
