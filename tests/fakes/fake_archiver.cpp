// A stand-in Common Archiver API library for driver tests. One binary answers
// for every prefix (Unlha, UnZip, Zip, Cab, ...) and also as ish32.dll's
// listing and IshEx, unace.dll and noa.dll (their sections are at the end): a
// test copies it under the name it needs (unlha32.dll, unace.dll ...) into a
// scratch folder. Every call
// is written to the ARCHIVER_TRACE file in the bundled libraries' format.
//
// Archives it understands are text files:
//   FAKE <prefix> [<check answer>] [endless]
//   <size> <member name>
//   ...
// CheckArchive answers <check answer> (default 1) when the first line names its
// own prefix, else 0; FindFirst / FindNext report the members in order and -1
// after the last. A member line "!error" makes that search answer 0x8005.
// "endless" makes the searches never run out of members.
// Environment: FAKE_ARCHIVER_VERSION (GetVersion, default 123),
// FAKE_ARCHIVER_OUTPUT (the command function's report), FAKE_ARCHIVER_RESULT
// (the command function's result, default 0), FAKE_ZP_VERSION (three numbers
// for ZpVersion, default "2 3 0").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archivers/common/trace.h"
#include "archivers/common/archiver_api.h"

namespace {

std::string Environment(const char* name) {
    char value[70000];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::string();
    return std::string(value, length);
}

struct FakeArchive {
    std::vector<std::string> lines;  // Member lines.
    size_t next = 0;
    bool endless = false;
};

bool ReadHeader(const char* prefix, const char* path, int* answer, FakeArchive* archive) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    std::string text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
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
    if (lines.empty()) return false;
    char word[16], name[64];
    int value = 1;
    char extra[16] = "";
    int fields = sscanf(lines[0].c_str(), "%15s %63s %d %15s", word, name, &value, extra);
    if (fields < 2 || strcmp(word, "FAKE") != 0 || strcmp(name, prefix) != 0) return false;
    if (fields < 3) value = 1;
    *answer = value;
    if (archive) {
        archive->lines.assign(lines.begin() + 1, lines.end());
        while (!archive->lines.empty() && archive->lines.back().empty()) archive->lines.pop_back();
        archive->endless = strcmp(extra, "endless") == 0;
    }
    return true;
}

int NextMember(FakeArchive* archive, ArcMemberInfo* entry) {
    memset(entry, 0, sizeof *entry);
    std::string line;
    if (archive->endless) {
        line = "1 member" + std::to_string(archive->next);
    } else {
        if (archive->next >= archive->lines.size()) return -1;
        line = archive->lines[archive->next];
    }
    ++archive->next;
    if (line == "!error") return 0x8005;
    unsigned long size = strtoul(line.c_str(), nullptr, 10);
    size_t blank = line.find(' ');
    std::string name = blank == std::string::npos ? line : line.substr(blank + 1);
    entry->uncompressedSize = (uint32_t)size;
    entry->compressedSize = (uint32_t)(size / 2);
    entry->ratio = size ? 500 : 0;
    snprintf(entry->fileName, sizeof entry->fileName, "%s", name.c_str());
    snprintf(entry->method, sizeof entry->method, "-fk0-");
    return 0;
}

WORD GetVersionOf(const char* prefix) {
    ArcTrace((std::string(prefix) + "GetVersion").c_str(), "%s", "");
    std::string value = Environment("FAKE_ARCHIVER_VERSION");
    return (WORD)(value.empty() ? 123 : atoi(value.c_str()));
}

BOOL CheckOf(const char* prefix, LPCSTR path, int mode) {
    ArcTrace((std::string(prefix) + "CheckArchive").c_str(), "%s\t%d", path ? path : "(null)", mode);
    int answer = 0;
    return path && ReadHeader(prefix, path, &answer, nullptr) ? answer : 0;
}

int CommandOf(const char* prefix, HWND owner, LPCSTR line, LPSTR output, DWORD size) {
    ArcTraceCommand(prefix, owner, line, size, nullptr);
    std::string text = Environment("FAKE_ARCHIVER_OUTPUT");
    if (output && size > 0) {
        size_t take = text.size() < size - 1 ? text.size() : size - 1;
        memcpy(output, text.data(), take);
        output[take] = '\0';
    }
    std::string result = Environment("FAKE_ARCHIVER_RESULT");
    return result.empty() ? 0 : atoi(result.c_str());
}

HANDLE OpenOf(const char* prefix, HWND owner, LPCSTR path, DWORD mode) {
    ArcTrace((std::string(prefix) + "OpenArchive").c_str(), "%p\t%s\t%lu", (void*)owner,
             path ? path : "(null)", (unsigned long)mode);
    FakeArchive* archive = new FakeArchive;
    int answer = 0;
    if (!path || !ReadHeader(prefix, path, &answer, archive)) {
        delete archive;
        return nullptr;
    }
    return (HANDLE)archive;
}

int FindFirstOf(const char* prefix, HANDLE handle, LPCSTR wildcard, ArcMemberInfo* entry) {
    ArcTrace((std::string(prefix) + "FindFirst").c_str(), "%p\t%s", (void*)handle,
             wildcard ? wildcard : "(null)");
    FakeArchive* archive = (FakeArchive*)handle;
    archive->next = 0;
    return NextMember(archive, entry);
}

int FindNextOf(const char* prefix, HANDLE handle, ArcMemberInfo* entry) {
    FakeArchive* archive = (FakeArchive*)handle;
    // Endless archives would fill the trace with 32767 lines; trace the first few.
    if (!archive->endless || archive->next < 4)
        ArcTrace((std::string(prefix) + "FindNext").c_str(), "%p", (void*)handle);
    return NextMember(archive, entry);
}

int CloseOf(const char* prefix, HANDLE handle) {
    ArcTrace((std::string(prefix) + "CloseArchive").c_str(), "%p", (void*)handle);
    delete (FakeArchive*)handle;
    return 0;
}

}  // namespace

#define FAKE_ARCHIVER_FAMILY(P)                                                                   \
    extern "C" WORD WINAPI P##GetVersion() { return GetVersionOf(#P); }                           \
    extern "C" BOOL WINAPI P##CheckArchive(LPCSTR path, int mode) { return CheckOf(#P, path, mode); } \
    extern "C" int WINAPI P(HWND owner, LPCSTR line, LPSTR output, DWORD size) {                  \
        return CommandOf(#P, owner, line, output, size);                                          \
    }                                                                                             \
    extern "C" HANDLE WINAPI P##OpenArchive(HWND owner, LPCSTR path, DWORD mode) {                \
        return OpenOf(#P, owner, path, mode);                                                     \
    }                                                                                             \
    extern "C" int WINAPI P##FindFirst(HANDLE handle, LPCSTR wildcard, ArcMemberInfo* entry) {     \
        return FindFirstOf(#P, handle, wildcard, entry);                                          \
    }                                                                                             \
    extern "C" int WINAPI P##FindNext(HANDLE handle, ArcMemberInfo* entry) {                       \
        return FindNextOf(#P, handle, entry);                                                     \
    }                                                                                             \
    extern "C" int WINAPI P##CloseArchive(HANDLE handle) { return CloseOf(#P, handle); }

FAKE_ARCHIVER_FAMILY(Unlha)
FAKE_ARCHIVER_FAMILY(UnZip)
FAKE_ARCHIVER_FAMILY(Zip)
FAKE_ARCHIVER_FAMILY(Cab)
FAKE_ARCHIVER_FAMILY(Unrar)
FAKE_ARCHIVER_FAMILY(Tar)
FAKE_ARCHIVER_FAMILY(Unarj)
FAKE_ARCHIVER_FAMILY(Ish)
FAKE_ARCHIVER_FAMILY(Yz1)
FAKE_ARCHIVER_FAMILY(UnGCA)

extern "C" BOOL WINAPI Yz1SetDefaultPassword(HANDLE handle, LPCSTR password) {
    ArcTrace("Yz1SetDefaultPassword", "%p\t%s", (void*)handle, password ? "(given)" : "(null)");
    return TRUE;
}

extern "C" void WINAPI ZpVersion(unsigned char* record) {
    ArcTrace("ZpVersion", "%s", "");
    std::string value = Environment("FAKE_ZP_VERSION");
    unsigned major = 2, minor = 3, patch = 0;
    if (!value.empty()) sscanf(value.c_str(), "%u %u %u", &major, &minor, &patch);
    record[48] = (unsigned char)major;
    record[49] = (unsigned char)minor;
    record[50] = (unsigned char)patch;
}

extern "C" WORD __cdecl NoaGetVersion() { return GetVersionOf("Noa"); }

// ish32.dll's own functions. IshFileList gives the archive file's text after
// its first line as the listing; a listing longer than the buffer fills it
// completely, without a terminating zero, as a careless library might.
extern "C" int WINAPI IshFileList(LPCSTR path, LPSTR listing, DWORD size) {
    ArcTrace("IshFileList", "%s\t%lu", path ? path : "(null)", (unsigned long)size);
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return 1;
    std::string text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
    size_t firstLine = text.find('\n');
    text = firstLine == std::string::npos ? std::string() : text.substr(firstLine + 1);
    if (text.size() >= size) {
        memcpy(listing, text.data(), size);
    } else {
        memcpy(listing, text.data(), text.size());
        listing[text.size()] = '\0';
    }
    return 0;
}

extern "C" int WINAPI IshEx(LPCSTR line, LPSTR output, DWORD size) {
    return CommandOf("IshEx", nullptr, line, output, size);
}

// unace.dll. Archives: "FAKE ACE" then lines "<packed> <unpacked> <name>".
// The records are read at their byte offsets, so that a layout fault of the
// caller shows: the open record holds the path pointer, then the mode and the
// result; the header record the name at 260 and the sizes at 524 and 528.
namespace {
struct FakeAce {
    std::vector<std::string> lines;
    size_t next = 0;
    std::string current;
};
}  // namespace

extern "C" HANDLE WINAPI ACEOpenArchive(unsigned char* record) {
    const char* path = *(const char* const*)record;
    uint32_t* mode = (uint32_t*)(record + sizeof(void*));
    uint32_t* result = (uint32_t*)(record + sizeof(void*) + 4);
    ArcTrace("ACEOpenArchive", "%s\t%u", path ? path : "(null)", *mode);
    FakeArchive members;
    int answer = 0;
    if (!path || !ReadHeader("ACE", path, &answer, &members)) {
        *result = 3;
        return (HANDLE)new FakeAce;  // A handle, but the result says the open failed.
    }
    *result = 0;
    FakeAce* ace = new FakeAce;
    ace->lines = members.lines;
    return (HANDLE)ace;
}

extern "C" int WINAPI ACEReadHeader(HANDLE handle, unsigned char* header) {
    FakeAce* ace = (FakeAce*)handle;
    if (ace->next >= ace->lines.size()) return 1;
    unsigned long packed = 0, unpacked = 0;
    char name[300] = "";
    sscanf(ace->lines[ace->next++].c_str(), "%lu %lu %299[^\n]", &packed, &unpacked, name);
    snprintf((char*)header + 260, 260, "%s", name);
    *(uint32_t*)(header + 524) = (uint32_t)packed;
    *(uint32_t*)(header + 528) = (uint32_t)unpacked;
    ace->current = name;
    return 0;
}

extern "C" int WINAPI ACEProcessFile(HANDLE handle, int operation, LPCSTR destination) {
    FakeAce* ace = (FakeAce*)handle;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    ArcTrace("ACEProcessFile", "%d\t%s\t%s\t%s", operation, ace->current.c_str(),
             destination ? destination : "(null)", folder);
    if (operation == 2) {
        if (FILE* file = fopen(ace->current.c_str(), "wb")) {
            fputs("ace", file);
            fclose(file);
        }
    }
    return 0;
}

extern "C" int WINAPI ACECloseArchive(HANDLE handle) {
    ArcTrace("ACECloseArchive", "%s", "");
    delete (FakeAce*)handle;
    return 0;
}

// noa.dll, C calling convention throughout.
extern "C" BOOL __cdecl NoaCheckArchive(LPCSTR path, int mode) { return CheckOf("Noa", path, mode); }

extern "C" int __cdecl NoaTestArchive(HWND owner, LPCSTR path) {
    ArcTrace("NoaTestArchive", "%p\t%s", (void*)owner, path ? path : "(null)");
    return 0;
}

extern "C" int __cdecl NoaOpenArchive(LPCSTR path, ArcMemberInfo* entries) {
    ArcTrace("NoaOpenArchive", "%s", path ? path : "(null)");
    FakeArchive archive;
    int answer = 0;
    if (!path || !ReadHeader("Noa", path, &answer, &archive)) return 0;
    int count = 0;
    while (NextMember(&archive, &entries[count]) == 0) ++count;
    return count;
}

static int FakeResult() {
    std::string result = Environment("FAKE_ARCHIVER_RESULT");
    return result.empty() ? 0 : atoi(result.c_str());
}

extern "C" int __cdecl NoaExtractArchive(HWND owner, LPCSTR destination, LPCSTR path, LPCSTR list) {
    ArcTrace("NoaExtractArchive", "%p\t%s\t%s\t%s", (void*)owner, destination ? destination : "(null)",
             path ? path : "(null)", list ? list : "(null)");
    return FakeResult();
}

extern "C" int __cdecl NoaMakeArchive(HWND owner, LPCSTR path, LPCSTR list) {
    ArcTrace("NoaMakeArchive", "%p\t%s\t%s", (void*)owner, path ? path : "(null)", list ? list : "(null)");
    return FakeResult();
}
