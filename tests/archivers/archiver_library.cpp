#include "tests/archivers/archiver_library.h"

#include "tests/support/test_paths.h"

namespace {
template <typename T>
void Look(HMODULE module, const std::string& name, T* function) {
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
}
}  // namespace

ArchiverLibrary::ArchiverLibrary(const char* fileName, const char* prefix) {
    module = LoadLibraryA((BuildBinFolder() + fileName).c_str());
    if (!module) return;
    std::string name = prefix;
    Look(module, name + "GetVersion", &getVersion);
    Look(module, name + "CheckArchive", &checkArchive);
    Look(module, name, &command);
    Look(module, name + "OpenArchive", &openArchive);
    Look(module, name + "FindFirst", &findFirst);
    Look(module, name + "FindNext", &findNext);
    Look(module, name + "CloseArchive", &closeArchive);
    Look(module, name + "GetOriginalSizeEx", &getOriginalSizeEx);
    Look(module, name + "GetCompressedSizeEx", &getCompressedSizeEx);
}

ArchiverLibrary::~ArchiverLibrary() {
    if (module) FreeLibrary(module);
}

bool ArchiverLibrary::Loaded() const {
    return getVersion && checkArchive && command && openArchive && findFirst && findNext && closeArchive;
}

int ArchiverLibrary::Run(const std::string& commandLine, std::string* report) const {
    std::vector<char> buffer(65536, '\0');
    int result = command(nullptr, commandLine.c_str(), buffer.data(), 65535);
    if (report) *report = buffer.data();
    return result;
}

int ArchiverLibrary::RunIn(const std::string& folder, const std::string& commandLine, std::string* report) const {
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder.c_str());
    int result = Run(commandLine, report);
    SetCurrentDirectoryA(previous);
    return result;
}

bool ArchiverLibrary::List(const std::string& archive, std::vector<ArcMemberInfo>* members) const {
    members->clear();
    HARC handle = openArchive(nullptr, archive.c_str(), 0);
    if (!handle) return false;
    ArcMemberInfo member;
    for (int result = findFirst(handle, "*.*", &member); result == 0; result = findNext(handle, &member)) {
        members->push_back(member);
        if (members->size() > 100000) break;
    }
    closeArchive(handle);
    return true;
}
