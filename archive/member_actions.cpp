// Opening, trial-running, extracting and sending the selected members.
#include "archive/member_actions.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/extract_commands.h"
#include "archive/member_paths.h"
#include "common/file_utils.h"
#include "common/outside_names.h"
#include "common/path_utils.h"
#include "common/shortcut.h"
#include "common/text.h"
#include "settings/settings.h"

static const char CannotStart[] =
    "指定されたファイルは関連付けられてない可能性があります\nもしくは何らかの原因で起動できません";
static const char WarningCaption[] = "警告";

static INT_PTR ShellOpenFile(HWND owner, const char* file, const char* parameters) {
    return (INT_PTR)ShellExecuteA(owner, "open", file, parameters, nullptr, SW_SHOWNORMAL);
}

static int FindAssociatedProgram(const char* file, char* program) {
    program[0] = '\0';
    return (INT_PTR)FindExecutableA(file, nullptr, program) > 32 && program[0] != '\0' ? 1 : 0;
}

MemberShellCalls MemberShell = {ShellOpenFile, FindAssociatedProgram};

static void WarnCannotStart(HWND window) { MessageBoxA(window, CannotStart, WarningCaption, MB_OK | MB_ICONWARNING); }

static bool IsFolderPath(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool IsFilePath(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The extracted file of a selected row, only when it is there: the path is
// built from names of the archive, and nothing but the file the extraction
// wrote under exactly that name may be started or handed on.
static bool ExtractedFileOfRow(HWND list, int row, char* path, size_t capacity) {
    char folder[520] = "", name[520] = "";
    ListView_GetItemText(list, row, 6, folder, sizeof folder);
    ListView_GetItemText(list, row, 0, name, sizeof name);
    // A name the code page cannot spell is listed with "_" and was written
    // under its real name: its short name then stands for it.
    char listed[MAX_PATH];
    return MemberWorkPath(folder, name, listed, sizeof listed) && ResolveListedPath(listed, path, capacity) &&
           IsFilePath(path);
}

static std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// A name without an extension has no association; the shell would try the
// name with ".exe" and others appended instead and start such a file if one
// lies beside it.
static bool HasExtension(const char* path) {
    const char* point = FindSingleByteChar(FileNamePart(path), '.', 1);
    return point && point[1] != '\0';
}

static void OpenExtractedMember(HWND window, const char* path) {
    if (!HasExtension(path)) {
        WarnCannotStart(window);
        return;
    }
    char folder[MAX_PATH];
    CopyText(folder, path);
    *FileNamePart(folder) = '\0';
    SetCurrentDirectoryA(folder);
    if (MemberShell.open(window, path, nullptr) > 32) return;
    char program[MAX_PATH];
    if (MemberShell.findProgram(path, program) &&
        MemberShell.open(window, program, Quoted(path).c_str()) > 32)
        return;
    WarnCannotStart(window);
}

// The selected rows as a member list, or false after telling the user why not.
static bool SelectedMemberList(HWND window, HWND list, char* members, size_t capacity) {
    int rows = BuildSelectedMemberList(list, members, capacity);
    if (rows < 0) ReportRefusedMemberList(window, rows);
    return rows > 0;
}

void ActOnSelectedMembers(HWND window, int action) {
    HWND list = ArchiveListView(window);
    if (!CurrentArchive.IsOpen || !list) return;
    if (action == MemberActionExtract) {
        ExtractSelectedMembers(window);
        return;
    }
    if (action != MemberActionOpen && action != MemberActionTrialRun) return;
    char members[MemberListCapacity];
    if (ListView_GetSelectedCount(list) == 0) return;
    if (action == MemberActionOpen && !SelectedMemberList(window, list, members, sizeof members)) return;
    // The result is not looked at: the driver has reported a failure, and the
    // start below finds the file or warns.
    ExtractMembers(window, action == MemberActionOpen ? members : "*.*", 0, WorkFolder);
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        char path[MAX_PATH];
        if (ExtractedFileOfRow(list, row, path, sizeof path))
            OpenExtractedMember(window, path);
        else
            WarnCannotStart(window);
    }
}

void RunDoubleClickAction(HWND window) { ActOnSelectedMembers(window, Settings.BehaviourSettings.DoubleClickAction); }

// A target as a folder or a program: a shortcut stands for what it leads to.
static bool ResolveSendTarget(const char* path, char* resolved, size_t capacity) {
    char lower[MAX_PATH];
    CopyText(lower, path);
    CharLowerA(lower);
    if (!strstr(lower, ".lnk")) return CopyText(resolved, capacity, path);
    return ResolveShortcut(path, resolved, capacity) != 0;
}

void SendSelectedMembers(HWND window, const char* targetPath) {
    HWND list = ArchiveListView(window);
    if (!CurrentArchive.IsOpen || !list || !targetPath) return;
    char members[MemberListCapacity];
    if (!SelectedMemberList(window, list, members, sizeof members)) return;
    ExtractMembers(window, members, 0, WorkFolder);
    char destination[MAX_PATH];
    if (!ResolveSendTarget(targetPath, destination, sizeof destination)) {
        WarnCannotStart(window);
        return;
    }
    const bool toFolder = IsFolderPath(destination);
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        char source[MAX_PATH];
        if (!ExtractedFileOfRow(list, row, source, sizeof source)) {
            WarnCannotStart(window);
            continue;
        }
        if (toFolder) {
            std::string sources = source;
            sources.push_back('\0');  // The shell reads a list ended by two zeros.
            ShellCopy(window, sources.c_str(), destination, 0);
        } else if (MemberShell.open(window, destination, Quoted(source).c_str()) <= 32) {
            WarnCannotStart(window);
        }
    }
}
