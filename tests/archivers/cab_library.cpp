#include "tests/archivers/cab_library.h"

#include "tests/archivers/unlha_library.h"
#include "tests/archivers/zip_test_files.h"
#include "tests/support/test_paths.h"

int RunGcab(const std::string& folder, const std::string& arguments) {
    return RunUnixCommand("cd " + ShellQuote(UnixPath(folder)) + " && gcab " + arguments + " >/dev/null 2>&1");
}

int CabextractTest(const std::string& cabinet) {
    return RunUnixCommand("cabextract -q -t " + ShellQuote(UnixPath(cabinet)) + " >/dev/null 2>&1");
}

int SevenZipTest(const std::string& cabinet) {
    return RunUnixCommand("7zz t -bd -bso0 -bse0 " + ShellQuote(UnixPath(cabinet)));
}

int CabextractInto(const std::string& cabinet, const std::string& destination) {
    return RunUnixCommand("cabextract -q -d " + ShellQuote(UnixPath(destination)) + " " +
                          ShellQuote(UnixPath(cabinet)) + " >/dev/null 2>&1");
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const TreeFile& file : ReadTree(folder))
        if (!file.isFolder) files[file.name] = file.contents;
    return files;
}

void PutFiles(const std::string& folder, const std::map<std::string, std::string>& files) {
    for (const auto& file : files) PutFile(folder, file.first, file.second);
}

std::string FilesDiffer(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& expected) {
    std::string text;
    for (const auto& file : expected) {
        auto found = got.find(file.first);
        if (found == got.end()) text += " missing " + file.first + ";";
        else if (found->second != file.second)
            text += " " + file.first + " differs (" + std::to_string(found->second.size()) + " bytes, expected " +
                    std::to_string(file.second.size()) + ");";
    }
    for (const auto& file : got)
        if (!expected.count(file.first)) text += " unexpected " + file.first + ";";
    return text;
}
