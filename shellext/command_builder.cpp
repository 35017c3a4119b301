#include "shellext/command_builder.h"

#include <shlobj.h>

#include <new>

#include "common/outside_names.h"
#include "common/path_utils.h"
#include "common/text.h"
#include "setup/registry_tools.h"
#include "shellext/selection_files.h"

static bool StartPakeloDetached(const char* program, char* commandLine) {
    return StartDetachedProgram(program, commandLine, nullptr);
}
PakeloStarter StartPakelo = StartPakeloDetached;

namespace {

// Every piece goes into quotes; a double quote inside one would close them
// early and let the rest of the text act as options or further files.
bool HasQuote(const char* text) { return FindSingleByteChar(text, '"', 0) != nullptr; }

// Appends a blank, the prefix, then the text in double quotes.
bool AppendQuoted(char* line, const char* prefix, const char* text) {
    if (HasQuote(text)) return false;
    return AppendText(line, CommandLineCapacity, " ") && AppendText(line, CommandLineCapacity, prefix) &&
           AppendText(line, CommandLineCapacity, "\"") && AppendText(line, CommandLineCapacity, text) &&
           AppendText(line, CommandLineCapacity, "\"");
}

// The destination a place mode names. The source folder has no trailing
// backslash (C:\a.lzh gives C:); the desktop gets one.
bool PlaceText(uint8_t place, const char* defaultFolder, const char* sourceFolder, char* text, size_t capacity) {
    text[0] = '\0';
    switch (place) {
    case 1:
        if (!SHGetSpecialFolderPathA(nullptr, text, CSIDL_DESKTOPDIRECTORY, FALSE)) {
            text[0] = '\0';
            return true;
        }
        return AddTrailingBackslash(text, capacity);
    case 2: return CopyText(text, capacity, sourceFolder);
    case 3: return CopyText(text, capacity, defaultFolder);
    default: return true;
    }
}

bool AppendDestination(char* line, const char* folder) { return AppendQuoted(line, "-d", folder); }

bool AppendExtractPart(char* line, int placeRule, int action, const char* targetFolder, const char* sourceFolder,
                       const ExtractOptions& options) {
    char text[64];
    if (action == ActionMain) {
        FormatText(text, sizeof text, " e# -m%c -o%c -n%c", '0' + options.DirectoryMakeMode,
                   '0' + options.ExtraOpenMode, '0' + options.NoDirectoryMode);
        if (!AppendText(line, CommandLineCapacity, text)) return false;
    }
    if (placeRule == PlaceFromOptions) {
        if (action == ActionTest) return AppendText(line, CommandLineCapacity, " t#");
        if (action == ActionRecompress) return AppendText(line, CommandLineCapacity, " r#");
        if (action == ActionMain && options.ExtraPlace != 0) {
            char place[MAX_PATH];
            return PlaceText(options.ExtraPlace, options.Default, sourceFolder, place, sizeof place) &&
                   AppendDestination(line, place);
        }
        return true;
    }
    return action != ActionMain || AppendDestination(line, targetFolder);
}

bool AppendCompressPart(char* line, int placeRule, int action, const char* targetFolder, const char* sourceFolder,
                        const CompressOptions& options) {
    char text[64];
    FormatText(text, sizeof text, " c# -t%c -s%c", '0' + options.CompressType, '0' + options.MakeSfxMode);
    if (!AppendText(line, CommandLineCapacity, text)) return false;
    if (placeRule == PlaceFromOptions) {
        if (action != ActionMain || options.CompressPlace == 0) return true;
        char place[MAX_PATH];
        return PlaceText(options.CompressPlace, options.Default, sourceFolder, place, sizeof place) &&
               AppendDestination(line, place);
    }
    return action != ActionMain || AppendDestination(line, targetFolder);
}

enum class Built { Ok, Failed, TooLong, Unspellable };

// One file of the selection, or why it cannot be named.
Built ReadFile(const SelectionList& selection, UINT index, char* path, size_t capacity, std::wstring* refused) {
    std::wstring wide;
    switch (ReadSelectionFile(selection, index, path, capacity, &wide)) {
    case SelectionRead::Ok: return Built::Ok;
    case SelectionRead::Unspellable: *refused = wide; return Built::Unspellable;
    case SelectionRead::TooLong: break;
    }
    return Built::Failed;
}

Built BuildCommandLine(const SelectionList& selection, const char* program, int verb, int placeRule, int action,
                       const char* targetFolder, const ExtractOptions& extract, const CompressOptions& compress,
                       char* line, std::wstring* refused) {
    line[0] = '\0';
    // The program's path goes in quotes too: it is stored unquoted and may
    // hold blanks.
    if (HasQuote(program) || !FormatText(line, CommandLineCapacity, "\"%s\"", program)) return Built::Failed;
    char sourceFolder[MAX_PATH];
    Built read = ReadFile(selection, 0, sourceFolder, sizeof sourceFolder, refused);
    if (read != Built::Ok) return read;
    char* lastBackslash = FindSingleByteChar(sourceFolder, '\\', 1);
    if (lastBackslash) *lastBackslash = '\0';
    bool built = verb == LaunchExtract
                     ? AppendExtractPart(line, placeRule, action, targetFolder, sourceFolder, extract)
                     : AppendCompressPart(line, placeRule, action, targetFolder, sourceFolder, compress);
    if (!built) return Built::Failed;
    for (UINT i = 0; i < selection.count; i++) {
        char path[MAX_PATH];
        read = ReadFile(selection, i, path, sizeof path, refused);
        if (read != Built::Ok) return read;
        if (HasQuote(path)) return Built::Failed;
        if (!AppendQuoted(line, "", path)) return Built::TooLong;
    }
    // Windows takes at most 32,767 characters, the terminator included.
    if (strlen(line) >= MaxCommandLineLength) return Built::TooLong;
    return Built::Ok;
}

}  // namespace

bool LaunchMainProgram(IDataObject* dataObject, int verb, int placeRule, int action, const char* targetFolder,
                       const ExtractOptions* extract, const CompressOptions* compress) {
    SelectionList selection;
    if (!OpenSelection(dataObject, &selection)) return false;
    bool started = false;
    char program[MAX_PATH];
    char* line = new (std::nothrow) char[CommandLineCapacity];
    if (line && ReadRegistryText(HKEY_CLASSES_ROOT, "Pakelo", "path", program, sizeof program) && program[0]) {
        LoadShelltyOptions();
        std::wstring refused;
        Built built = BuildCommandLine(selection, program, verb, placeRule, action, targetFolder ? targetFolder : "",
                                       *extract, *compress, line, &refused);
        // A refused selection says why: doing nothing would look like a lost click.
        if (built == Built::Ok) started = StartPakelo(program, line);
        else if (built == Built::Unspellable) ShowUnspellableName(nullptr, refused.c_str());
        else if (built == Built::TooLong) ShowSelectionTooLarge(nullptr);
    }
    delete[] line;
    CloseSelection(&selection);
    return started;
}

void ShowSelectionTooLarge(HWND owner) {
    MessageBoxW(owner,
                L"選択したファイルが多すぎて、1つのコマンドラインに収まりません（32,767文字まで）。\n"
                L"選ぶファイルを減らして、何回かに分けてください。",
                L"お詫び", MB_OK | MB_ICONINFORMATION);
}

bool StartDetachedProgram(const char* program, char* commandLine, HANDLE* process) {
    if (process) *process = nullptr;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION started = {};
    // The program is named by its full path, so no search and no command
    // interpreter comes between; the command line is passed as built.
    if (!CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    if (process) *process = started.hProcess;
    else CloseHandle(started.hProcess);
    return true;
}
