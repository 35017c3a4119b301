#include "settings/history_file.h"

#include <cstring>
#include <string>

#include "common/text.h"
#include "settings/config_file_io.h"
#include "settings/settings.h"

static const char HistoryFileName[] = "Pakelo.his";
static const char EndMarker = '?';

char HistoryList[HistoryEntryCount][HistoryEntryCapacity];
void (*HistoryChanged)() = nullptr;

void LoadHistory() {
    // Without a file the list is empty, also when it is loaded a second time.
    memset(HistoryList, 0, sizeof HistoryList);
    HANDLE file = OpenConfigFileForReading(HistoryFileName);
    if (file == INVALID_HANDLE_VALUE) return;
    for (char* entry : HistoryList) {
        ReadMarkedString(file, entry, HistoryEntryCapacity);
    }
    CloseHandle(file);
}

void SaveHistory() {
    std::string contents;
    for (const char* entry : HistoryList) {
        contents.append(entry, strnlen(entry, HistoryEntryCapacity - 1));
        contents += EndMarker;
    }
    ReplaceConfigFile(HistoryFileName, contents.data(), contents.size());
}

int SameHistoryPath(const char* a, const char* b) {
    // NTFS and FAT compare names by upper-casing UTF-16 characters, so the same
    // is done here; a plain byte comparison decides when a path does not convert.
    WCHAR wideA[HistoryEntryCapacity], wideB[HistoryEntryCapacity];
    int lengthA = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, a, -1, wideA, HistoryEntryCapacity);
    int lengthB = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, b, -1, wideB, HistoryEntryCapacity);
    if (lengthA <= 0 || lengthB <= 0) return strcmp(a, b) == 0;
    if (lengthA != lengthB) return 0;
    CharUpperBuffW(wideA, (DWORD)lengthA);
    CharUpperBuffW(wideB, (DWORD)lengthB);
    return memcmp(wideA, wideB, lengthA * sizeof(WCHAR)) == 0;
}

void AddToHistory(const char* path) {
    // An empty path would end the list; a path that does not fit is not a path
    // that could be opened again.
    if (!path || !path[0] || strlen(path) >= HistoryEntryCapacity) return;
    int found = HistoryEntryCount - 1;
    for (int n = 0; n < HistoryEntryCount - 1; ++n) {
        if (SameHistoryPath(HistoryList[n], path)) {
            found = n;
            break;
        }
    }
    char newest[HistoryEntryCapacity];
    CopyText(newest, path);  // The path may be one of the entries being moved.
    memmove(HistoryList[1], HistoryList[0], found * HistoryEntryCapacity);
    CopyText(HistoryList[0], newest);
    if (HistoryChanged) HistoryChanged();
}

void RemoveFromHistory(int entry) {
    if (entry < 0 || entry >= HistoryEntryCount) return;
    memmove(HistoryList[entry], HistoryList[entry + 1],
            (HistoryEntryCount - 1 - entry) * HistoryEntryCapacity);
    HistoryList[HistoryEntryCount - 1][0] = '\0';
    if (HistoryChanged) HistoryChanged();
}

void ClearHistory() {
    HistoryList[0][0] = '\0';
    if (HistoryChanged) HistoryChanged();
}

int HistoryShownCount() {
    int count = 0;
    while (count < HistoryEntryCount && HistoryList[count][0]) ++count;
    return count;
}
