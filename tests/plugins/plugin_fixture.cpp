#include "tests/plugins/plugin_fixture.h"

#include <cstdio>

#include "resources/pakelo/resource_ids.h"
#include "tests/support/test_paths.h"

PluginFolder::PluginFolder(const std::string& name) : program_(MakeScratchFolder("plugins_" + name)) {
    CreateDirectoryA(plugins().c_str(), nullptr);
}

bool PluginFolder::Add(const std::string& variant, const std::string& fileName, const std::string& settings) {
    std::string source = TestProgramFolder() + "fakes\\" + variant + ".pkp";
    if (!CopyFileA(source.c_str(), (plugins() + fileName).c_str(), FALSE)) return false;
    return WriteSettings(fileName, settings);
}

static std::string WithoutExtension(const std::string& fileName) {
    size_t point = fileName.rfind('.');
    return point == std::string::npos ? fileName : fileName.substr(0, point);
}

bool PluginFolder::WriteSettings(const std::string& fileName, const std::string& settings) {
    return WriteWholeFile(plugins() + WithoutExtension(fileName) + ".cfg", settings);
}

bool PluginFolder::Remove(const std::string& fileName) { return DeleteFileA((plugins() + fileName).c_str()) != 0; }

std::vector<std::string> PluginFolder::LogLines(const std::string& fileName) const {
    std::string text;
    std::vector<std::string> lines;
    if (!ReadWholeFile(plugins() + WithoutExtension(fileName) + ".log", &text)) return lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> PluginFolder::Calls(const std::string& fileName) const {
    std::vector<std::string> calls;
    for (const std::string& line : LogLines(fileName)) calls.push_back(line.substr(0, line.find('\t')));
    return calls;
}

void PluginFolder::ClearLog(const std::string& fileName) {
    DeleteFileA((plugins() + WithoutExtension(fileName) + ".log").c_str());
}

std::vector<std::string> PluginFolder::SearchOrder() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((plugins() + "*.pkp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

HMENU PluginPopup(HWND mainWindow) {
    return GetSubMenu(GetSubMenu(GetMenu(mainWindow), 0), SYSTEM_MENU_PLUGIN_POSITION);
}

std::string HandleText(HWND window) {
    char text[32];
    snprintf(text, sizeof text, "%llx", (unsigned long long)(UINT_PTR)window);
    return text;
}
