#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A program folder with a "plugin" folder holding copies of the stand-in
// plug-in (tests/fakes/test_plugin.cpp), each with its own settings file.
class PluginFolder {
public:
    explicit PluginFolder(const std::string& name);
    const std::string& program() const { return program_; }  // With a trailing backslash.
    std::string plugins() const { return program_ + "plugin\\"; }

    // Copies tests\fakes\<variant>.pkp in as fileName and writes its settings
    // ("name=...\nstartup=0\n"); false when the copy fails.
    bool Add(const std::string& variant, const std::string& fileName, const std::string& settings = "");
    bool WriteSettings(const std::string& fileName, const std::string& settings);
    bool Remove(const std::string& fileName);
    // The calls the copy logged (first field of each line), and whole lines.
    std::vector<std::string> Calls(const std::string& fileName) const;
    std::vector<std::string> LogLines(const std::string& fileName) const;
    void ClearLog(const std::string& fileName);
    // The "*.pkp" files in the order the file search returns them (which Wine
    // takes from the Unix directory, not sorted by name).
    std::vector<std::string> SearchOrder() const;

private:
    std::string program_;
};

// The plug-in pop-up of the main window's "システム(&S)" menu.
HMENU PluginPopup(HWND mainWindow);
// "ptr" as the stand-in plug-in logs window handles.
std::string HandleText(HWND window);
