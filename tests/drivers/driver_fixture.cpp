#include "tests/drivers/driver_fixture.h"

#include "tests/support/test_paths.h"

std::string FakesFolder() { return TestProgramFolder() + "fakes\\"; }

ComponentFolder::ComponentFolder(const std::string& name) {
    path_ = MakeScratchFolder(name);
    GetCurrentDirectoryA(sizeof previousFolder_, previousFolder_);
    SetDllDirectoryA(path_.c_str());
    SetCurrentDirectoryA(path_.c_str());
}

ComponentFolder::~ComponentFolder() {
    SetCurrentDirectoryA(previousFolder_);
    SetDllDirectoryA(nullptr);
}

bool ComponentFolder::AddFakeLibrary(const std::string& fileName) {
    return CopyFileA((FakesFolder() + "fake_archiver.dll").c_str(), (path_ + fileName).c_str(), FALSE) != 0;
}

bool ComponentFolder::AddFile(const std::string& fileName, const std::string& contents) {
    return WriteWholeFile(path_ + fileName, contents);
}

bool ComponentFolder::Remove(const std::string& fileName) {
    return DeleteFileA((path_ + fileName).c_str()) != 0;
}

TraceFile::TraceFile(const std::string& path) : path_(path) {
    DeleteFileA(path_.c_str());
    SetEnvironmentVariableA("ARCHIVER_TRACE", path_.c_str());
}

TraceFile::~TraceFile() { SetEnvironmentVariableA("ARCHIVER_TRACE", nullptr); }

std::vector<std::string> TraceFile::Lines() const {
    std::string text;
    std::vector<std::string> lines;
    if (!ReadWholeFile(path_, &text)) return lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> TraceFile::Calls(const std::string& function) const {
    std::vector<std::string> calls;
    for (const std::string& line : Lines())
        if (line.compare(0, line.find('\t'), function) == 0 &&
            line.find('\t') == function.size())
            calls.push_back(line);
        else if (line == function)
            calls.push_back(line);
    return calls;
}

std::vector<std::string> TraceFile::Commands(const std::string& function) const {
    std::vector<std::string> commands;
    for (const std::string& line : Calls(function)) {
        // function <TAB> owner <TAB> command <TAB> size
        size_t first = line.find('\t');
        size_t second = line.find('\t', first + 1);
        size_t last = line.rfind('\t');
        if (first == std::string::npos || second == std::string::npos || last <= second) continue;
        commands.push_back(line.substr(second + 1, last - second - 1));
    }
    return commands;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    SetEnvironmentVariableA(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableA(name_.c_str(), nullptr); }
