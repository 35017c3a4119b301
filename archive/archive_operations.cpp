// Test, re-compression and the self-extracting program of the open archive.
#include "archive/archive_operations.h"

#include "archive/compress.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "common/main_window_state.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "common/window_utils.h"
#include "drivers/archive_driver.h"
#include "drivers/formats.h"
#include "settings/settings.h"

static const char WarningCaption[] = "警告";
static const char SfxOverwriteQuestion[] =
    "作成しようとしてるところに同名のファイルがあります\n上書きしますか？？";
static const char SfxNameTooLong[] = "作成する自己解凍書庫のパスが長すぎます";

int (*ChooseSelfExtractingFolder)(HWND owner, char* destination, size_t capacity,
                                  const char* initialFolder) = BrowseForFolder;

static ArchiveDriver* DriverOfOpenArchive() {
    int format = CurrentArchive.FormatId;
    return (format >= 0 && format < DriverCount) ? DriverTable[format] : nullptr;
}

void TestArchive(HWND window) {
    ArchiveDriver* driver = DriverOfOpenArchive();
    if (!driver) return;  // A plug-in's archive has no test.
    BusyScope busy;
    driver->Test(CurrentArchive.ArchivePath);
}

int RecompressArchive(HWND window, int openAfterwards) {
    if (!DriverOfOpenArchive()) return 0;
    BusyScope busy;
    DeleteTree(WorkFolder);
    MakeFolderPath(WorkFolder);
    int done = ExtractMembers(window, "*.*", 0, WorkFolder) &&
               CompressFiles(window, "*.*", WorkFolder, CompressRecompress, openAfterwards);
    DeleteTree(WorkFolder);
    return done;
}

void RecompressOpenArchive(HWND window) { RecompressArchive(window, 1); }

// The program's name: the folder, the archive's file name cut at its last
// point, ".exe". false when it does not fit.
static bool SelfExtractingName(const char* folder, char* name, size_t capacity) {
    char base[MAX_PATH];
    if (!CopyText(base, FileNamePart(CurrentArchive.ArchivePath))) return false;
    char* point = FindSingleByteChar(base, '.', 1);
    if (point) *point = '\0';
    return CopyText(name, capacity, folder) && AppendText(name, capacity, base) && AppendText(name, capacity, ".exe");
}

void MakeSelfExtractingFromArchive(HWND window) {
    ArchiveDriver* driver = DriverOfOpenArchive();
    if (!driver) return;
    BusyScope busy;
    char folder[MAX_PATH];
    CopyText(folder, CurrentArchive.ArchiveFolder);
    for (;;) {
        if (!ChooseSelfExtractingFolder(window, folder, sizeof folder, folder)) return;
        AddTrailingBackslash(folder, sizeof folder);
        char program[MAX_PATH];
        if (!SelfExtractingName(folder, program, sizeof program)) {
            MessageBoxA(window, SfxNameTooLong, WarningCaption, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (!FileExists(program)) break;
        if (MessageBoxA(window, SfxOverwriteQuestion, program, MB_YESNO | MB_ICONQUESTION) == IDYES) break;
    }
    driver->MakeSfx(CurrentArchive.ArchivePath, folder);  // The driver reports its own failures.
    ForceForeground(window);
}
