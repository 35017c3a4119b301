// Carrying out a command line: the verb form that the shell extension and the
// registered open command build, and the plain file list that Explorer passes
// for files dropped on the program or sent to it.
#include "app/command_line.h"

#include <string>
#include <vector>

#include "app/command_line_parse.h"
#include "archive/archive_operations.h"
#include "archive/compress.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "drivers/formats.h"
#include "drivers/library_call.h"
#include "settings/settings.h"

static const char NotAnArchive[] = "このファイルは対応していない書庫か壊れてます";
static const char OutsideBaseFolder[] =
    "圧縮するファイルはすべて最初のファイルと同じフォルダにある必要があります\n"
    "このファイルは圧縮できません";
static const char FormatOutOfRange[] = "指定された圧縮形式では書庫を作成できません";
static const char NameTooLong[] = "書庫のファイル名が長すぎます";
static const char WarningCaption[] = "警告";

// The long form of a file token; a token that does not exist stays as written.
static std::string LongForm(const std::string& token) {
    char longPath[MAX_PATH];
    if (ToLongPath(token.c_str(), longPath, sizeof longPath)) return longPath;
    return token;
}

static bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static void ShowNotAnArchive(HWND window, const std::string& path) {
    MessageBoxA(window, NotAnArchive, path.c_str(), MB_OK | MB_ICONWARNING);
}

// The folder part of a path, up to and including its last backslash.
static std::string FolderOf(const std::string& path) {
    const char* separator = FindSingleByteChar(path.c_str(), '\\', 1);
    return separator ? path.substr(0, separator - path.c_str() + 1) : std::string();
}

static bool StartsWithFolder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size()) return false;
    std::string front = path.substr(0, folder.size());
    return lstrcmpiA(front.c_str(), folder.c_str()) == 0 && !IsLeadByte((unsigned char)front.back()) &&
           FindSingleByteChar(path.c_str(), '\\', 0) != nullptr;
}

// The names of the files relative to the first one's folder, each in double
// quotes and followed by a blank (one list, or one list per file with
// `each`); a folder as "name\*.*". false, after a message, when a file lies
// outside that folder: cutting the folder's length off its front would name
// some other file.
static bool BuildSourceLists(HWND window, const std::vector<std::string>& files, bool each, std::string* baseFolder,
                             std::vector<std::string>* lists) {
    *baseFolder = FolderOf(LongForm(files[0]));
    lists->clear();
    std::string all;
    for (const std::string& file : files) {
        std::string path = LongForm(file);
        if (IsFolder(path)) {
            if (!EndsWithSingleByte(path.c_str(), '\\')) path += '\\';
            path += "*.*";
        }
        if (!StartsWithFolder(path, *baseFolder)) {
            MessageBoxA(window, OutsideBaseFolder, path.c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        std::string entry = "\"" + path.substr(baseFolder->size()) + "\" ";
        if (each) lists->push_back(entry);
        else all += entry;
    }
    if (!each) lists->push_back(all);
    return true;
}

// The archive name of a c# with -d: the folder, the first file's name part as
// written, its extension made the one of the format. false when it does not fit.
static bool GivenArchiveName(const std::string& folder, const std::string& firstFile, int format, char* name,
                             size_t capacity) {
    std::string result = folder;
    if (!EndsWithSingleByte(result.c_str(), '\\')) result += '\\';
    std::string part = FileNamePart(firstFile.c_str());
    const char* point = FindSingleByteChar(part.c_str(), '.', 1);
    const char* extension = FormatExtension(format);
    if (!point) {
        part += extension;
    } else if (lstrcmpiA(point, extension) != 0) {
        part = part.substr(0, point - part.c_str()) + extension;
    }
    result += part;
    return CopyText(name, capacity, result.c_str());
}

// Options change the settings for the rest of this instance's run.
static void ApplyOptions(const VerbRequest& request) {
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    if (request.autoFolder.given) behaviour.AutoFolderMode = (uint8_t)request.autoFolder.value;
    if (request.ignoreFolders.given) behaviour.IgnoreFolders = (uint8_t)request.ignoreFolders.value;
    if (request.openAfter.given) behaviour.OpenAfterExtract = (uint8_t)request.openAfter.value;
    if (request.format.given) behaviour.CompressFormat = (int8_t)request.format.value;
    if (request.selfExtracting.given) behaviour.MakeSelfExtracting = (uint8_t)request.selfExtracting.value;
}

static void ExtractEach(HWND window, const VerbRequest& request, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::string path = LongForm(file);
        if (!LoadArchive(window, path.c_str())) {
            ShowNotAnArchive(window, path);
            continue;
        }
        if (request.hasDestination) ExtractMembers(window, "*.*", 0, request.destination.c_str());
        else ExtractMembers(window, "*.*", 1, nullptr);
    }
}

static void CompressVerb(HWND window, const VerbRequest& request, const std::vector<std::string>& files) {
    std::string baseFolder;
    std::vector<std::string> lists;
    if (!BuildSourceLists(window, files, false, &baseFolder, &lists)) return;
    if (!request.hasDestination) {
        CompressFiles(window, lists[0].c_str(), baseFolder.c_str(), CompressAskName, 0);
        return;
    }
    int format = Settings.BehaviourSettings.CompressFormat;
    if (format < 0 || format >= DriverCount) {
        MessageBoxA(window, FormatOutOfRange, WarningCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    char name[MAX_PATH];
    if (!GivenArchiveName(request.destination, files[0], format, name, sizeof name)) {
        MessageBoxA(window, NameTooLong, WarningCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // The given-name compression takes its name from CurrentArchive; the open
    // archive's path is put back afterwards.
    char openPath[MAX_PATH];
    CopyText(openPath, CurrentArchive.ArchivePath);
    CopyText(CurrentArchive.ArchivePath, name);
    CompressFiles(window, lists[0].c_str(), baseFolder.c_str(), CompressGivenName, 0);
    CopyText(CurrentArchive.ArchivePath, openPath);
}

static void TestEach(HWND window, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::string path = LongForm(file);
        if (!LoadArchive(window, path.c_str())) {
            ShowNotAnArchive(window, path);
            continue;
        }
        TestArchive(window);
    }
}

static void RecompressEach(HWND window, const std::vector<std::string>& files) {
    Settings.BehaviourSettings.MultiInstanceMode = 1;
    for (const std::string& file : files) {
        std::string path = LongForm(file);
        if (!LoadArchive(window, path.c_str())) {
            ShowNotAnArchive(window, path);
            continue;
        }
        RecompressArchive(window, 0);
    }
}

static int RunVerb(HWND window, const std::vector<std::string>& tokens) {
    if (tokens.size() < 2) return 1;
    VerbRequest request = ParseVerbRequest(tokens);
    ApplyOptions(request);
    int readable = ReadableTokenCount(tokens);
    std::vector<std::string> files;
    for (int i = request.firstFile; i < readable; ++i) files.push_back(tokens[i]);
    if (files.empty()) return 1;

    switch (request.verb) {
    case 'o': {
        std::string path = LongForm(files[0]);
        if (OpenArchive(window, path.c_str())) return 0;
        ShowNotAnArchive(window, path);
        return 1;
    }
    case 'e': ExtractEach(window, request, files); return 1;
    case 'c': CompressVerb(window, request, files); return 1;
    case 't': TestEach(window, files); return 1;
    case 'r': RecompressEach(window, files); return 1;
    default: return 1;
    }
}

static int RunFileList(HWND window, const std::vector<std::string>& tokens) {
    int readable = ReadableTokenCount(tokens);
    std::vector<std::string> files(tokens.begin(), tokens.begin() + readable);
    if (files.empty()) return 0;
    const int action = Settings.BehaviourSettings.ShellOpenAction;

    if (action == 2) {
        for (const std::string& file : files) {
            if (OpenArchive(window, LongForm(file).c_str())) ExtractMembers(window, "*.*", 1, nullptr);
        }
        CloseArchive(window, 0);
        return 1;
    }
    if (action != 3 && files.size() == 1 && FileExists(files[0].c_str()) && !IsFolder(files[0])) {
        if (OpenArchive(window, LongForm(files[0]).c_str())) {
            if (action != 1) return 0;
            ExtractMembers(window, "*.*", 1, nullptr);
            return 1;
        }
    }

    std::string baseFolder;
    std::vector<std::string> lists;
    const bool each = action == 3;
    if (!BuildSourceLists(window, files, each, &baseFolder, &lists)) return action;
    const CompressMode mode = ModeFromPlaceSetting();
    for (const std::string& list : lists) {
        CompressFiles(window, list.c_str(), baseFolder.c_str(), mode, action == 0);
        if (each && lists.size() > 1) CloseArchive(window, 0);
    }
    return action;
}

int RunCommandLine(HWND window, const char* commandLine) {
    // The libraries stay loaded from the archive's check to the end of the
    // command (a test after the listing can be answered from it).
    LibraryHoldScope hold;
    std::vector<std::string> tokens = SplitCommandTokens(commandLine);
    if (IsVerbForm(commandLine)) return RunVerb(window, tokens);
    return RunFileList(window, tokens);
}
