#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A scratch folder that the library search reaches (SetDllDirectory) and that
// is the current folder, so that the file search finds tools placed in it.
// Copies of the stand-in library go in under the names a driver loads.
class ComponentFolder {
public:
    explicit ComponentFolder(const std::string& name);
    ~ComponentFolder();
    ComponentFolder(const ComponentFolder&) = delete;
    ComponentFolder& operator=(const ComponentFolder&) = delete;

    const std::string& path() const { return path_; }
    // Copies tests\fakes\fake_archiver.dll in as `fileName`.
    bool AddFakeLibrary(const std::string& fileName);
    bool AddFile(const std::string& fileName, const std::string& contents = "x");
    bool Remove(const std::string& fileName);

private:
    std::string path_;
    char previousFolder_[MAX_PATH];
};

std::string FakesFolder();  // tests\fakes\ .

// Sets ARCHIVER_TRACE to a fresh file for its lifetime and reads it back.
class TraceFile {
public:
    explicit TraceFile(const std::string& path);
    ~TraceFile();
    std::vector<std::string> Lines() const;
    // Lines whose first field (up to the first tab) is exactly `function`.
    std::vector<std::string> Calls(const std::string& function) const;
    // The command string (third field) of each command function call.
    std::vector<std::string> Commands(const std::string& function) const;

private:
    std::string path_;
};

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();

private:
    std::string name_;
};
