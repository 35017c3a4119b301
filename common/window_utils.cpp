#include "common/window_utils.h"

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "common/file_utils.h"
#include "common/outside_names.h"
#include "common/path_utils.h"
#include "common/text.h"

// The folder browser selects the initial folder once its window exists; the
// callback's data is that folder's path.
static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data != 0) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

int BrowseForFolder(HWND owner, char* destination, size_t capacity, const char* initialFolder) {
    // Callers often pass the same buffer as initial folder and destination.
    std::string initial = initialFolder ? initialFolder : "";
    char displayName[MAX_PATH];
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "フォルダを選択してください";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    if (!initial.empty()) {
        browse.lpfn = BrowseCallback;
        browse.lParam = (LPARAM)initial.c_str();
    }
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (!chosen) return 0;
    char path[MAX_PATH + 1];
    BOOL havePath = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);  // The shell's allocator is the COM task allocator.
    if (!havePath || !AddTrailingBackslash(path, sizeof path)) return 0;
    if (strlen(path) >= capacity) return 0;
    CopyText(destination, capacity, path);
    return 1;
}

int FormatMultipleSelection(const char* buffer, size_t bufferSize, size_t nameOffset, char* destination,
                            size_t capacity) {
    if (nameOffset == 0 || nameOffset >= bufferSize) return 0;
    // The folder ends at its zero or just before the first name, whichever comes
    // first; for a single file the dialog gives one full path and the cut at
    // nameOffset - 1 drops its last backslash.
    size_t folderLength = strnlen(buffer, nameOffset - 1);
    std::string result(buffer, folderLength);
    result.push_back('\0');
    size_t position = nameOffset;
    int names = 0;
    while (position < bufferSize && buffer[position] != '\0') {
        size_t length = strnlen(buffer + position, bufferSize - position);
        if (position + length >= bufferSize) return 0;  // A name without its zero.
        if (names > 0) result.push_back(' ');
        result.push_back('"');
        result.append(buffer + position, length);
        result.push_back('"');
        ++names;
        position += length + 1;
    }
    if (names == 0 || result.size() + 1 > capacity) return 0;
    memcpy(destination, result.data(), result.size());
    destination[result.size()] = '\0';
    return 1;
}

// The chosen names in the ANSI code page, in the dialog's own layout (the
// folder, a zero, each name with its zero, a final zero) with the offset of the
// first name. Each name is converted exactly or by its short name; false, after
// the message naming it, when a name has neither.
static bool AnsiSelection(HWND owner, const wchar_t* files, size_t size, size_t offset, int multiple,
                          std::string* ansi, size_t* ansiOffset) {
    std::string converted;
    if (!multiple || offset == 0 || files[offset - 1] != L'\0') {
        // One full path, the name starting at `offset`.
        if (OutsidePathToAnsi(std::wstring(files), &converted) == OutsideName::Unspellable) {
            ShowUnspellableName(owner, files);
            return false;
        }
        *ansi = converted + std::string(2, '\0');
        *ansiOffset = (size_t)(FileNamePart(ansi->c_str()) - ansi->c_str());
        return true;
    }
    std::wstring folder(files);
    if (OutsidePathToAnsi(folder, &converted) == OutsideName::Unspellable) {
        ShowUnspellableName(owner, folder.c_str());
        return false;
    }
    *ansi = converted + '\0';
    *ansiOffset = ansi->size();
    for (size_t position = offset; position < size && files[position] != L'\0';) {
        std::wstring name(files + position);
        position += name.size() + 1;
        if (!WideToAnsiExact(name.data(), name.size(), &converted)) {
            // The short name of the file, in the folder as chosen.
            std::wstring full = folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + name;
            std::string shortPath;
            if (OutsidePathToAnsi(full, &shortPath) != OutsideName::ShortName) {
                ShowUnspellableName(owner, full.c_str());
                return false;
            }
            converted = FileNamePart(shortPath.c_str());
        }
        *ansi += converted + '\0';
    }
    *ansi += '\0';
    return true;
}

int OpenFilesDialog(HWND owner, const char* title, char* destination, size_t capacity, int mustExist,
                    int archiveFilter, int multiple, int startOnDesktop) {
    static const wchar_t archiveFilterText[] =
        L"対応書庫\0*.lzh;*.zip;*.cab;*.rar;*.tar;*.taz;*.gz;*.tgz;*.arj;*.ish;*.yz1;*.ace;*.gca;*.noa;*.777\0"
        L"すべてのファイル\0*.*\0";
    static const wchar_t allFilesText[] = L"すべてのファイル\0*.*\0";
    const size_t fileBufferSize = 2048;
    wchar_t files[fileBufferSize];
    memset(files, 0, sizeof files);
    char desktop[MAX_PATH];
    desktop[0] = '\0';
    if (startOnDesktop) GetSpecialFolderPath(desktop, sizeof desktop, CSIDL_DESKTOP);
    std::wstring wideTitle = AnsiToWide(title ? title : "");
    std::wstring initialFolder = AnsiToWide(desktop);

    // The wide dialog: its ANSI form would hand back best-fit look-alikes of
    // names the code page cannot spell.
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = archiveFilter ? archiveFilterText : allFilesText;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = files;
    dialog.nMaxFile = fileBufferSize;
    dialog.lpstrTitle = title ? wideTitle.c_str() : nullptr;
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    if (mustExist) dialog.Flags |= OFN_FILEMUSTEXIST;
    if (multiple) dialog.Flags |= OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameW(&dialog)) return 0;

    std::string ansi;
    size_t offset = 0;
    if (!AnsiSelection(owner, files, fileBufferSize, dialog.nFileOffset, multiple, &ansi, &offset)) return 0;
    if (multiple) return FormatMultipleSelection(ansi.data(), ansi.size(), offset, destination, capacity);
    if (strlen(ansi.c_str()) >= capacity) return 0;
    CopyText(destination, capacity, ansi.c_str());
    return 1;
}

int PickColour(HWND owner, COLORREF* colour) {
    COLORREF customColours[16] = {};
    CHOOSECOLORA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = RGB(0, 0, 0);
    dialog.lpCustColors = customColours;
    dialog.Flags = CC_RGBINIT;
    if (!ChooseColorA(&dialog)) return 0;
    *colour = dialog.rgbResult;
    return 1;
}

void CenterWindowOver(HWND reference, HWND window) {
    RECT referenceRect;
    RECT windowRect;
    if (!GetWindowRect(reference, &referenceRect) || !GetWindowRect(window, &windowRect)) return;
    LONG width = windowRect.right - windowRect.left;
    LONG height = windowRect.bottom - windowRect.top;
    // Halves round down, also for negative values.
    auto half = [](LONG value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); };
    POINT position = {referenceRect.left + half(referenceRect.right - referenceRect.left) - half(width),
                      referenceRect.top + half(referenceRect.bottom - referenceRect.top) - half(height)};
    // A child window is placed in its parent's client coordinates.
    HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent) ScreenToClient(parent, &position);
    SetWindowPos(window, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ForceForeground(HWND window) {
    // Windows lets only the program that owns the foreground hand it on. Sharing
    // its input queue for a moment, with the lock time-out at zero, makes this
    // program count as that owner. The time-out is changed for the running
    // session only (no profile update) and put back at once.
    DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    bool attached = foregroundThread != 0 && foregroundThread != windowThread &&
                    AttachThreadInput(windowThread, foregroundThread, TRUE);
    DWORD timeout = 0;
    BOOL haveTimeout = SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)0, 0);
    SetForegroundWindow(window);
    if (haveTimeout) SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (PVOID)(UINT_PTR)timeout, 0);
    if (attached) AttachThreadInput(windowThread, foregroundThread, FALSE);
}

void SetListItem(HWND list, const char* text, int row, int column, int image) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    if (image != -1) {
        item.mask |= LVIF_IMAGE;
        item.iImage = image;
    }
    if (column == 0) {
        item.mask |= LVIF_PARAM;
        item.lParam = row;
        SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    } else {
        SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&item);
    }
}

static std::string TreeItemText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH];
    text[0] = '\0';
    TVITEMA query = {};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = sizeof text;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&query)) return std::string();
    text[sizeof text - 1] = '\0';
    return text;
}

int TreeSelectionPath(HWND tree, const char* archiveFileName, char* destination, size_t capacity) {
    if (capacity == 0) return 0;
    destination[0] = '\0';
    static const char topFolderTitle[] = "----";
    std::string path;
    HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    while (item) {
        std::string text = TreeItemText(tree, item);
        if (text == archiveFileName) {
            path.clear();
            break;
        }
        if (text == topFolderTitle) {
            if (path.empty()) path = topFolderTitle;
            break;
        }
        path = text + "/" + path;
        item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)item);
    }
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (path.size() >= capacity) return 0;
    memcpy(destination, path.c_str(), path.size() + 1);
    return 1;
}

void PlayEventSound(const char* file) {
    if (!file || file[0] == '\0') return;
    PlaySoundA(file, nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}
