// The self-extracting ZIP program (shipped as Sfx32gui.dat; Zip32j.dll puts it
// in front of an archive's members). It reads the archive appended to itself
// and extracts every member into a folder the user confirms, through the same
// safe extraction as unzip32.dll.
//   program.exe                 asks for the folder (proposed: beside the program,
//                               named after it)
//   program.exe -d <folder>     extracts into <folder> without asking, and shows
//                               a message only when something failed
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "archivers/common/kit_text.h"
#include "archivers/zip/unzip_command.h"
#include "archivers/zip/zip_directory.h"
#include "archivers/zip/zip_sfx_ids.h"

namespace {

const char Caption[] = "自己解凍";

struct FolderDialogState {
    char folder[MAX_PATH];
};

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    FolderDialogState* state = reinterpret_cast<FolderDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<FolderDialogState*>(lParam);
        SetDlgItemTextA(dialog, IDC_ZIP_SFX_FOLDER, state->folder);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            GetDlgItemTextA(dialog, IDC_ZIP_SFX_FOLDER, state->folder, sizeof state->folder);
            EndDialog(dialog, state->folder[0] ? IDOK : IDCANCEL);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The program's own path split into its folder and its name without extension.
void ProposedFolder(const char* programPath, char* folder, size_t capacity) {
    std::string path = programPath;
    size_t namePart = 0, point = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        size_t step = ArcCharLength(path.c_str() + i);
        if (step == 1 && path[i] == '\\') namePart = i + 1, point = std::string::npos;
        else if (step == 1 && path[i] == '.') point = i;
        i += step;
    }
    std::string proposed = point == std::string::npos || point < namePart ? path + "_files" : path.substr(0, point);
    ArcCopyText(folder, capacity, (proposed + "\\").c_str());
}

// "-d <folder>" from the command line (the folder may be quoted).
bool FolderFromCommandLine(char* folder, size_t capacity) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    bool found = false;
    for (int i = 1; arguments && i + 1 < count; ++i) {
        if (lstrcmpiW(arguments[i], L"-d") != 0) continue;
        found = WideCharToMultiByte(CP_ACP, 0, arguments[i + 1], -1, folder, static_cast<int>(capacity), nullptr,
                                    nullptr) > 0;
        break;
    }
    if (arguments) LocalFree(arguments);
    // "C:\out\" arrives as C:\out" (backslash-quote is an escaped quote to the
    // command-line rules); the folder meant is plain.
    size_t length = strlen(folder);
    if (found && length > 0 && folder[length - 1] == '"') folder[length - 1] = '\0';
    return found && folder[0] != '\0';
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) return 1;
    ZipDirectory directory;
    std::string detail;
    if (ReadZipDirectory(self, &directory, &detail) != ZipStatus::Ok) {
        MessageBoxA(nullptr, "この自己解凍書庫は壊れています", Caption, MB_OK | MB_ICONERROR);
        return 1;
    }
    FolderDialogState state = {};
    bool quiet = FolderFromCommandLine(state.folder, sizeof state.folder);
    if (!quiet) {
        ProposedFolder(self, state.folder, sizeof state.folder);
        if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_ZIP_SFX), nullptr, FolderDialogProc,
                            reinterpret_cast<LPARAM>(&state)) != IDOK)
            return 1;
    }
    if (!ArcEndsWithSeparator(state.folder)) ArcAppendText(state.folder, sizeof state.folder, "\\");
    CreateDirectoryA(state.folder, nullptr);
    std::string command = std::string("-x1 \"") + self + "\" \"" + state.folder + "\" *.*";
    std::vector<char> report(65536, '\0');
    int result = UnZipRunCommand(nullptr, command.c_str(), report.data(), 65535);
    if (result != 0) {
        MessageBoxA(nullptr, report.data(), Caption, MB_OK | MB_ICONWARNING);
        return 2;
    }
    if (!quiet) MessageBoxA(nullptr, "解凍しました", Caption, MB_OK | MB_ICONINFORMATION);
    return 0;
}
