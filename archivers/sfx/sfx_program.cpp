// The frame of our self-extracting programs: the program finds the archive
// appended to itself, asks for the destination (proposing a folder named after
// the program, beside it) in a small dialog and extracts everything through the
// format's own extraction, with the same safe rules as the libraries.
// "program.exe -s <folder>" extracts without asking, for scripted use.
#include "archivers/sfx/sfx_program.h"

#include <shlobj.h>

#include <utility>

#include "archivers/common/archiver_api.h"
#include "archivers/common/command_line.h"
#include "archivers/common/kit_text.h"
#include "archivers/sfx/sfx_resource.h"

namespace {

struct SfxState {
    std::string proposal;
    std::string chosen;
};

std::string ProgramPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// "C:\dl\data.exe" proposes "C:\dl\data\".
std::string ProposedFolder(const std::string& program) {
    std::string folder, name;
    ArcSplitPath(program, &folder, &name);
    // A name that is only an extension (".exe") leaves nothing to name the folder by.
    if (name.empty() || (name[0] == '.' && name.find('.', 1) == std::string::npos)) name = "extracted";
    return folder + name + "\\";
}

void Browse(HWND dialog) {
    char chosen[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = chosen;
    info.lpszTitle = "解凍先のフォルダを選んでください";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (!list) return;
    if (SHGetPathFromIDListA(list, chosen)) SetDlgItemTextA(dialog, IDC_SFX_FOLDER, chosen);
    CoTaskMemFree(list);
}

INT_PTR CALLBACK DestinationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    SfxState* state = reinterpret_cast<SfxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            state = reinterpret_cast<SfxState*>(lParam);
            SetDlgItemTextA(dialog, IDC_SFX_FOLDER, state->proposal.c_str());
            SendDlgItemMessageA(dialog, IDC_SFX_FOLDER, EM_LIMITTEXT, MAX_PATH - 2, 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_SFX_BROWSE: Browse(dialog); return TRUE;
                case IDOK: {
                    char text[MAX_PATH] = {};
                    GetDlgItemTextA(dialog, IDC_SFX_FOLDER, text, sizeof text);
                    state->chosen = text;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
            }
            break;
    }
    return FALSE;
}

// The folder after "-s" on the command line, or empty.
std::string SilentFolder() {
    std::string line = GetCommandLineA();
    ArcCommand command;
    std::string error;
    // The program's own path comes first; the rest reads like switches and names.
    if (!ArcParseCommand(("x " + line).c_str(), ArcCommandSyntax::CommandLetter, &command, &error)) return "";
    if (!ArcHasSwitch(command, "-s")) return "";
    if (!command.destination.empty()) return command.destination;
    return command.members.empty() ? std::string() : command.members.front();
}

}  // namespace

int SfxExtractAll(SfxCommandFunction run, char letter, std::vector<std::string> switches, const std::string& program,
                  const std::string& folder, std::string* reportText) {
    ArcCommand command;
    command.command = letter;
    command.switches = std::move(switches);
    command.archive = program;
    command.destination = folder;
    if (!ArcEndsWithSeparator(command.destination.c_str())) command.destination += '\\';
    command.allMembers = true;
    std::vector<char> buffer(65536, '\0');
    ArcReport report;
    ArcBeginReport(&report, buffer.data(), static_cast<unsigned long>(buffer.size()));
    int result = run(command, &report);
    *reportText = buffer.data();
    return result;
}

int RunSelfExtractor(HINSTANCE instance, SfxExtractFunction extract) {
    std::string program = ProgramPath();
    std::string silent = SilentFolder();
    std::string report;
    if (!silent.empty()) return extract(program, silent, &report) == ArcOk ? 0 : 1;

    CoInitialize(nullptr);
    SfxState state;
    state.proposal = ProposedFolder(program);
    INT_PTR answer = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SFX_DESTINATION), nullptr, DestinationProc,
                                     reinterpret_cast<LPARAM>(&state));
    if (answer != IDOK || state.chosen.empty()) {
        CoUninitialize();
        return 2;
    }
    int result = extract(program, state.chosen, &report);
    if (report.size() > 4000) report = report.substr(0, 4000) + "\r\n...";
    if (result == ArcOk) {
        MessageBoxA(nullptr, ("解凍しました。\r\n" + state.chosen).c_str(), "自己解凍", MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBoxA(nullptr, ("解凍できなかったファイルがあります。\r\n\r\n" + report).c_str(), "自己解凍",
                    MB_OK | MB_ICONWARNING);
    }
    CoUninitialize();
    return result == ArcOk ? 0 : 1;
}
