#pragma once
#include <string>

// Folders of the build as the test programs see them (Windows paths, each with
// a trailing backslash): bin\ holds Pakelo.exe and the bundled archivers,
// tests\ the test programs.
std::string BuildBinFolder();
std::string TestProgramFolder();

// A new, empty scratch folder for one test below the test programs' folder
// (scratch\<name>\), emptied first if an earlier run left it behind.
std::string MakeScratchFolder(const std::string& name);

// Reads or writes a whole file; ReadWholeFile gives false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents);
bool WriteWholeFile(const std::string& path, const std::string& contents);
// The same for names the ANSI code page cannot spell; Widen turns an ANSI path
// (code page 932) into the wide form to append such names to.
bool ReadWholeFileW(const std::wstring& path, std::string* contents);
bool WriteWholeFileW(const std::wstring& path, const std::string& contents);
std::wstring Widen(const std::string& ansi);

// Runs a Linux command line through /bin/sh (reference tools such as lha, zip,
// 7zz live on the Linux side) and returns its exit code, or -1 when it cannot
// be started. Paths handed to it must be Unix paths: see UnixPath.
int RunUnixCommand(const std::string& commandLine);
std::string UnixPath(const std::string& windowsPath);
