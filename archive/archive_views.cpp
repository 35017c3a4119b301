#include "archive/archive_views.h"

#include <commctrl.h>

#include "archive/current_archive.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"

// Replaces every backslash of the member names by a slash (the views and the
// folder filters work with slashes), counts the file members and adds up their
// sizes. false when the user cancelled.
static bool ScanEntries(const ViewProgress* progress, int* fileCount, uint64_t* totalSize) {
    *fileCount = 0;
    *totalSize = 0;
    const int count = CurrentArchive.EntryCount;
    for (int i = 0; i < count; ++i) {
        if (!ViewProgressStep(progress, i * 10 / count)) return false;
        ArchiveEntry& entry = EntryTable[i];
        for (char* p = entry.fileName; (p = FindSingleByteChar(p, '\\', 0)) != nullptr; ++p) *p = '/';
        if (*FileNamePart(entry.fileName) != '\0') {
            ++*fileCount;
            *totalSize += EntryUncompressedSize(i);
        }
    }
    return true;
}

static bool FileBeginsWithMz(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char start[2] = {};
    DWORD got = 0;
    bool mz = ReadFile(file, start, 2, &got, nullptr) && got == 2 && start[0] == 'M' && start[1] == 'Z';
    CloseHandle(file);
    return mz;
}

static void SetDialogLine(HWND dialog, const char* text) {
    if (dialog) SetDlgItemTextA(dialog, IDC_SHARED_STATIC, text);
}

int BuildArchiveViews(HWND dialog, HWND window, HWND bar) {
    ResetDispatchInterval();
    ViewProgress progress = {dialog, dialog ? bar : nullptr};
    const ViewProgress* steps = dialog ? &progress : nullptr;
    const char* archiveName = FileNamePart(CurrentArchive.ArchivePath);
    if (dialog) {
        char caption[MAX_PATH + 32];
        FormatText(caption, sizeof caption, "%sを開いています...", archiveName);
        SetWindowTextA(dialog, caption);
        SetDialogLine(dialog, "基本プロセス実行中...");
    }

    CurrentArchive.IsSelfExtracting = 0;
    if (CurrentArchive.FormatId != FormatPlugin && FileBeginsWithMz(CurrentArchive.ArchivePath))
        CurrentArchive.IsSelfExtracting = 1;

    int fileCount;
    uint64_t totalSize;
    if (!ScanEntries(steps, &fileCount, &totalSize)) return 0;

    uint32_t archiveSize = FileSize32(CurrentArchive.ArchivePath);
    if (archiveSize == 0xFFFFFFFFu) archiveSize = 0;
    StatusBarLayout layout;
    FormatStatusBar(FormatExtension(CurrentArchive.FormatId), CurrentArchive.IsSelfExtracting, fileCount,
                    totalSize, archiveSize, &layout);
    ShowStatusBarLayout(ArchiveStatusBar(window), layout);

    char caption[MAX_PATH + 16];
    FormatText(caption, sizeof caption, "Pakelo(%s)", CurrentArchive.ArchivePath);
    SetWindowTextA(window, caption);

    if (!BuildTypeTables(window, steps)) return 0;
    SendMessageA(ArchiveListView(window), LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)CurrentArchive.LargeIcons);
    SendMessageA(ArchiveListView(window), LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)CurrentArchive.SmallIcons);
    SendMessageA(ArchiveTreeView(window), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)CurrentArchive.TreeIcons);

    SetDialogLine(dialog, "リストビューを構築しています....");
    if (!FillMemberRows(window, nullptr, steps, 40)) return 0;
    SetDialogLine(dialog, "ツリービューを構築しています....");
    if (!BuildFolderNodes(window, steps, 70)) return 0;
    FinishViewProgress(steps);
    return 1;
}
