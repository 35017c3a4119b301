// Plug-ins: found at start-up, offered a menu entry, asked about files that no
// driver reads, and asked to extract what they listed. A plug-in is never kept
// loaded: every call loads it, looks up the export, calls it and frees it.
#include "plugins/plugin_manager.h"

#include <cstring>
#include <string>

#include "common/main_window_state.h"
#include "common/text.h"
#include "plugins/plugin_interface.h"
#include "plugins/plugin_names.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"

PluginTableRecord PluginTable;
int8_t PluginOwner = 0;

static const char InfoItemText[] = "導入されているプラグインの情報表示";
static const char InfoCaption[] = "プラグインインフォーメーション";
static const char CannotLoad[] = "プラグインがロードできません";
static const char CannotStart[] = "プラグインが開始できません";
static const char UnsafeNamesCaption[] = "警告";
static const char UnsafeNamesText[] =
    "次のファイルは名前が解凍先の外を指すおそれがあるため、解凍しませんでした";
// The information text is kept to this many bytes, the closing line included.
static const size_t InfoTextCapacity = 824;
// Buffer handed to PKP_QuestionName: far more than the 63 characters allowed,
// so that a name a little too long still ends inside it.
static const size_t NameBufferSize = 260;
// Left-out names listed in the warning before it only counts the rest.
static const size_t UnsafeNamesShown = 10;

// Makes ProgramFolder current and then its "plugin" folder when there is one,
// and gives the folder the plug-ins are loaded from (with a trailing backslash).
static bool EnterPluginFolder(char* folder, size_t capacity) {
    SetCurrentDirectoryA(ProgramFolder);
    if (!CopyText(folder, capacity, ProgramFolder)) return false;
    if (SetCurrentDirectoryA("plugin")) return AppendText(folder, capacity, "plugin\\");
    return true;
}

// The plug-in is loaded by its full path inside that folder: a bare name would
// be searched for beside the program and in the system folders first. Its own
// libraries are then looked for in its folder first.
static HMODULE LoadPluginFile(const char* folder, const char* fileName) {
    char path[MAX_PATH];
    if (!CopyText(path, folder) || !AppendText(path, fileName)) return nullptr;
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

static HMODULE LoadPlugin(int number) {
    if (number < 0 || number >= PluginTable.count) return nullptr;
    char folder[MAX_PATH];
    if (!EnterPluginFolder(folder, sizeof folder)) return nullptr;
    return LoadPluginFile(folder, PluginTable.fileNames[number]);
}

template <typename Function>
static Function PluginExport(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The plug-in's display name, cut to the 63 characters the interface allows
// (never inside a double-byte character).
static void QuestionName(PkpQuestionNameFunction questionName, char* name, size_t capacity) {
    char buffer[NameBufferSize] = {};
    questionName(buffer);
    buffer[sizeof buffer - 1] = '\0';
    size_t limit = capacity < PluginNameLimit + 1 ? capacity : PluginNameLimit + 1;
    CopyText(name, limit, buffer);
}

void ScanPlugins(HWND mainWindow, HMENU pluginMenu) {
    memset(&PluginTable, 0, sizeof PluginTable);
    char folder[MAX_PATH], pattern[MAX_PATH];
    WIN32_FIND_DATAA found;
    HANDLE search = INVALID_HANDLE_VALUE;
    if (EnterPluginFolder(folder, sizeof folder) && CopyText(pattern, folder) && AppendText(pattern, "*.pkp"))
        search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // A name that does not fit its slot could not be loaded again later.
            if (strlen(found.cFileName) >= PluginSlotSize) continue;
            HMODULE module = LoadPluginFile(folder, found.cFileName);
            if (!module) continue;
            auto questionName = PluginExport<PkpQuestionNameFunction>(module, PKP_QUESTION_NAME);
            auto questionVersion = PluginExport<PkpQuestionVersionFunction>(module, PKP_QUESTION_VERSION);
            if (!questionName || !questionVersion) {
                FreeLibrary(module);
                continue;
            }
            auto startUp = PluginExport<PkpCallByStartUpFunction>(module, PKP_CALL_BY_START_UP);
            auto pluginMenuCall = PluginExport<PkpCallByPluginMenuFunction>(module, PKP_CALL_BY_PLUGIN_MENU);
            auto checkFile = PluginExport<PkpCallByCheckFileFunction>(module, PKP_CALL_BY_CHECK_FILE);
            bool registered = false;
            if (startUp && pluginMenuCall && startUp(mainWindow) == 1) {
                char name[NameBufferSize];
                QuestionName(questionName, name, sizeof name);
                AppendMenuA(pluginMenu, MF_STRING, IDM_PLUGIN_FIRST + PluginTable.count, name);
                registered = true;
            }
            if (checkFile) registered = true;
            if (registered) CopyText(PluginTable.fileNames[PluginTable.count++], found.cFileName);
            FreeLibrary(module);
        } while (PluginTable.count < PluginTableCapacity && FindNextFileA(search, &found));
        FindClose(search);
    }
    AppendMenuA(pluginMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(pluginMenu, MF_STRING, IDM_PLUGIN_INFO, InfoItemText);
}

void ShowPluginInfo(HWND mainWindow) {
    char closing[64];
    FormatText(closing, sizeof closing, "\n\n合計 %d 個のプラグインが導入されてます", PluginTable.count);
    // The plug-in lines never push the closing line out.
    const size_t linesCapacity = InfoTextCapacity - strlen(closing);
    char text[InfoTextCapacity] = "";
    for (int number = 0; number < PluginTable.count; ++number) {
        HMODULE module = LoadPlugin(number);
        if (!module) continue;
        auto questionName = PluginExport<PkpQuestionNameFunction>(module, PKP_QUESTION_NAME);
        auto questionVersion = PluginExport<PkpQuestionVersionFunction>(module, PKP_QUESTION_VERSION);
        if (questionName && questionVersion) {
            int version = questionVersion();
            char name[PluginNameLimit + 1];
            QuestionName(questionName, name, sizeof name);
            char line[32];
            FormatText(line, sizeof line, "Version%5d.%02d  ", version / 100, version % 100);
            AppendText(text, linesCapacity, line);
            AppendText(text, linesCapacity, name);
            AppendText(text, linesCapacity, "\n");
        }
        FreeLibrary(module);
    }
    AppendText(text, closing);
    MessageBoxA(mainWindow, text, InfoCaption, MB_OK);
}

// The text of the pop-up item that starts the plug-in, or its file name.
static void PluginItemText(HMENU pluginMenu, int number, char* text, size_t capacity) {
    text[0] = '\0';
    if (!pluginMenu || GetMenuStringA(pluginMenu, IDM_PLUGIN_FIRST + number, text, (int)capacity, MF_BYCOMMAND) <= 0)
        CopyText(text, capacity, PluginTable.fileNames[number]);
}

void RunPluginMenu(HWND mainWindow, int number, HMENU pluginMenu, bool archiveOpen, const char* archivePath) {
    if (number < 0 || number >= PluginTable.count) return;
    HMODULE module = LoadPlugin(number);
    if (!module) {
        MessageBoxA(mainWindow, CannotLoad, PluginTable.fileNames[number], MB_OK);
        return;
    }
    auto pluginMenuCall = PluginExport<PkpCallByPluginMenuFunction>(module, PKP_CALL_BY_PLUGIN_MENU);
    if (!pluginMenuCall) {
        char caption[NameBufferSize];
        PluginItemText(pluginMenu, number, caption, sizeof caption);
        MessageBoxA(mainWindow, CannotStart, caption, MB_OK);
    } else {
        ShowWindow(mainWindow, SW_HIDE);
        BusyScope busy;
        pluginMenuCall(mainWindow, archiveOpen ? 1 : 0, archivePath);
        ShowWindow(mainWindow, SW_SHOW);
    }
    FreeLibrary(module);
}

int32_t ListWithPlugins(HWND window, const char* path, ArchiveEntry* entries) {
    for (int number = 0; number < PluginTable.count; ++number) {
        HMODULE module = LoadPlugin(number);
        if (!module) continue;
        auto checkFile = PluginExport<PkpCallByCheckFileFunction>(module, PKP_CALL_BY_CHECK_FILE);
        int answer = checkFile ? checkFile(window, path, entries) : -1;
        // A count beyond the table (the record after the last one must stay
        // free for the name) cannot be true: the plug-in is taken as declining.
        if (answer >= 0 && answer <= EntryTableCapacity) {
            PluginOwner = (int8_t)number;
            char* name = entries[answer].fileName;
            name[0] = '\0';
            auto questionName = PluginExport<PkpQuestionNameFunction>(module, PKP_QUESTION_NAME);
            if (questionName) QuestionName(questionName, name, sizeof entries[answer].fileName);
            FreeLibrary(module);
            return answer;
        }
        FreeLibrary(module);
    }
    return -1;
}

static void ReportLeftOutMembers(HWND window, const std::vector<std::string>& leftOut) {
    std::string text = UnsafeNamesText;
    text += "\n";
    for (size_t i = 0; i < leftOut.size() && i < UnsafeNamesShown; ++i) text += "\n" + leftOut[i];
    if (leftOut.size() > UnsafeNamesShown) {
        char more[64];
        FormatText(more, sizeof more, "\nほか %u 個", (unsigned)(leftOut.size() - UnsafeNamesShown));
        text += more;
    }
    MessageBoxA(window, text.c_str(), UnsafeNamesCaption, MB_OK | MB_ICONWARNING);
}

int32_t ExtractListedByPlugin(HWND window, const char* archivePath, const char* destination, const char* memberList,
                              const ArchiveEntry* entries, int count, size_t listCapacity) {
    HMODULE module = LoadPlugin(PluginOwner);
    if (!module) return 1;
    auto expandFile = PluginExport<PkpCallByExpandFileFunction>(module, PKP_CALL_BY_EXPAND_FILE);
    if (!expandFile) {
        FreeLibrary(module);
        return 1;
    }
    PluginExtractPlan plan;
    PlanPluginExtraction(entries, count, destination, memberList, listCapacity, &plan);
    int32_t result = 0;
    if (plan.leftOut.empty()) {
        result = expandFile(window, archivePath, destination, memberList);
    } else {
        for (const std::string& list : plan.lists) {
            result = expandFile(window, archivePath, destination, list.c_str());
            if (result != 0) break;
        }
    }
    FreeLibrary(module);
    if (!plan.leftOut.empty()) {
        ReportLeftOutMembers(window, plan.leftOut);
        if (result == 0) result = 1;
    }
    return result;
}
