// A stand-in plug-in for the plug-in manager's tests. One object is linked into
// several libraries whose .def files export different sets of the six
// functions (all of them, no menu call, no version, menu only, no extraction);
// a test copies them into a "plugin" folder under the names it wants.
//
// Everything a copy does comes from "<its name>.cfg" beside it, read at every
// call (a plug-in keeps nothing between calls), with lines key=value:
//   name=     display name (default: the file name without ".pkp")
//   version=  PKP_QuestionVersion's answer (default 150)
//   startup=  PKP_CallByStartUp's answer (default 1)
//   magic=    the first line of the archives it takes (default PKPTEST)
//   answer=   PKP_CallByCheckFile's answer in place of the member count
//   expand=   PKP_CallByExpandFile's answer (default 0)
// Every call is appended to "<its name>.log" beside it, one line each, fields
// separated by tabs.
//
// Its archives are text files: the magic line, then one member per line as
// name|content ("dir/" for a folder). Extraction writes the destination
// followed by the member name, exactly as listed: a careless plug-in, so that
// the tests show that Pakelo keeps unsafe names away from plug-ins.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archivers/common/member_match.h"
#include "plugins/plugin_interface.h"

namespace {

// This copy's path without ".pkp".
std::string OwnBase() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&OwnBase), &self);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, sizeof path);
    std::string base = path;
    size_t point = base.rfind('.');
    if (point != std::string::npos && point > base.find_last_of("\\/") + 1) base.resize(point);
    return base;
}

bool ReadFileText(const std::string& path, std::string* text) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    text->clear();
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text->append(block, got);
    fclose(file);
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The value of key in the .cfg, or `fallback`.
std::string Setting(const char* key, const std::string& fallback) {
    std::string text;
    if (!ReadFileText(OwnBase() + ".cfg", &text)) return fallback;
    std::string prefix = std::string(key) + "=";
    for (const std::string& line : Lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return fallback;
}

int NumberSetting(const char* key, int fallback) {
    std::string value = Setting(key, "");
    return value.empty() ? fallback : atoi(value.c_str());
}

void Log(const std::string& line) {
    FILE* file = fopen((OwnBase() + ".log").c_str(), "ab");
    if (!file) return;
    fprintf(file, "%s\n", line.c_str());
    fclose(file);
}

std::string HandleText(HWND window) {
    char text[32];
    snprintf(text, sizeof text, "%llx", (unsigned long long)(UINT_PTR)window);
    return text;
}

struct Member {
    std::string name;
    std::string content;
};

bool ReadArchive(const char* path, std::vector<Member>* members) {
    std::string text;
    if (!ReadFileText(path, &text)) return false;
    std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != Setting("magic", "PKPTEST")) return false;
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t bar = lines[i].find('|');
        if (bar == std::string::npos) bar = lines[i].size();
        members->push_back({lines[i].substr(0, bar), bar < lines[i].size() ? lines[i].substr(bar + 1) : ""});
    }
    return true;
}

// The quoted names of a member list, or {"*.*"} for the bare wildcard.
std::vector<std::string> ListItems(const char* list) {
    std::vector<std::string> items;
    if (strcmp(list, "*.*") == 0) return {"*.*"};
    const char* p = list;
    while (const char* open = strchr(p, '"')) {
        const char* close = strchr(open + 1, '"');
        if (!close) break;
        items.emplace_back(open + 1, close);
        p = close + 1;
    }
    return items;
}

bool Chosen(const std::vector<std::string>& items, const std::string& name) {
    for (const std::string& item : items)
        if (ArcPatternMatches(item.c_str(), name.c_str())) return true;
    return false;
}

// Creates every folder of the path up to its last separator.
void CreateFoldersFor(const std::string& path) {
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == '/') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

}  // namespace

extern "C" {

int PKP_CALL PKP_QuestionName(char* buffer) {
    std::string base = OwnBase();
    std::string name = Setting("name", base.substr(base.find_last_of("\\/") + 1));
    Log("QuestionName");
    // As much as the 260 bytes Pakelo gives at most; a test may ask for more
    // than the 63 characters allowed.
    lstrcpynA(buffer, name.c_str(), 260);
    return 0;
}

int PKP_CALL PKP_QuestionVersion() {
    Log("QuestionVersion");
    return NumberSetting("version", 150);
}

int PKP_CALL PKP_CallByStartUp(HWND mainWindow) {
    Log("StartUp\t" + HandleText(mainWindow));
    return NumberSetting("startup", 1);
}

int PKP_CALL PKP_CallByPluginMenu(HWND mainWindow, char isOpen, const char* archivePath) {
    Log("PluginMenu\t" + HandleText(mainWindow) + "\t" + std::to_string((int)isOpen) + "\t" + archivePath +
        "\t" + (IsWindowVisible(mainWindow) ? "shown" : "hidden"));
    return 0;
}

int PKP_CALL PKP_CallByCheckFile(HWND mainWindow, const char* path, ArchiveEntry* entries) {
    Log("CheckFile\t" + HandleText(mainWindow) + "\t" + path);
    std::vector<Member> members;
    if (!ReadArchive(path, &members)) return -1;
    int count = 0;
    for (const Member& member : members) {
        if (count >= EntryTableCapacity) break;
        ArchiveEntry& entry = entries[count++];
        memset(&entry, 0, sizeof entry);
        entry.uncompressedSize = (uint32_t)member.content.size();
        entry.compressedSize = (uint32_t)member.content.size();
        entry.ratio = 1000;
        entry.date = (uint16_t)(((2024 - 1980) << 9) | (1 << 5) | 2);
        entry.time = (uint16_t)((3 << 11) | (4 << 5));
        lstrcpynA(entry.fileName, member.name.c_str(), sizeof entry.fileName);
        lstrcpynA(entry.method, "-txt-", sizeof entry.method);
    }
    return NumberSetting("answer", count);
}

int PKP_CALL PKP_CallByExpandFile(HWND mainWindow, const char* archivePath, const char* destination,
                                  const char* memberList) {
    Log("ExpandFile\t" + HandleText(mainWindow) + "\t" + archivePath + "\t" + destination + "\t" + memberList);
    std::vector<Member> members;
    if (!ReadArchive(archivePath, &members)) return 2;
    std::vector<std::string> items = ListItems(memberList);
    for (const Member& member : members) {
        if (!Chosen(items, member.name)) continue;
        std::string path = std::string(destination) + member.name;
        CreateFoldersFor(path);
        char last = member.name.empty() ? '\0' : member.name.back();
        if (last == '/' || last == '\\') continue;
        FILE* file = fopen(path.c_str(), "wb");
        if (!file) return 3;
        fwrite(member.content.data(), 1, member.content.size(), file);
        fclose(file);
    }
    return NumberSetting("expand", 0);
}

}  // extern "C"
