// Menu command 40104 "インストロ起動...": the setup library is loaded for one call
// of its export and freed again; the setup dialog runs modally inside the call.
#include <windows.h>

#include "app/startup.h"
#include "common/text.h"
#include "settings/settings.h"

static const char SetupLibraryName[] = "Instoro.pkx";
static const char SetupLibraryMissing[] = "セットアップに必要なファイル【Instoro.pkx】が見つかりません";
static const char SetupLibraryMissingCaption[] = "旅立ち";
static const char SetupLibraryDamaged[] = "ファイルは存在しますが壊れているか本物ではありません";
static const char SetupLibraryDamagedCaption[] = "永遠";

// The result is the last dialog's answer and means nothing here.
typedef int(__cdecl* SetupEntry)(HWND owner);

void StartSetupLibrary(HWND window) {
    // The library is named by its full path in ProgramFolder: a bare name would
    // let the system folders and the search path supply a file of that name
    // first. The folder is also made current, as the library expects.
    SetCurrentDirectoryA(ProgramFolder);
    char path[MAX_PATH];
    HMODULE library = nullptr;
    if (CopyText(path, ProgramFolder) && AppendText(path, SetupLibraryName))
        library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        MessageBoxA(window, SetupLibraryMissing, SetupLibraryMissingCaption, MB_OK);
        return;
    }
    SetupEntry entry = (SetupEntry)(void*)GetProcAddress(library, "Instoro");
    if (!entry)
        MessageBoxA(window, SetupLibraryDamaged, SetupLibraryDamagedCaption, MB_OK);
    else
        entry(window);
    FreeLibrary(library);
}
