#pragma once
#include <windows.h>
#include <shlobj.h>

#include <objidl.h>

#include <cstdint>
#include <string>
#include <vector>

// Shared by the tests of the shell extension's menus, drops and pages: a
// handler set up the way the shell sets it up, and the starts of Pakelo that a
// test records instead of starting anything.

struct RecordedStart {
    std::string program;
    std::string commandLine;
};
// Every start since RecordStarts() was called; StopRecordingStarts() (also
// after a test replaced the start itself) gives the real start back.
extern std::vector<RecordedStart> RecordedStarts;
void RecordStarts();
void StopRecordingStarts();

// How a selection's data object carries the files: the dropped-files block with
// UTF-16 names (the NT family), with ANSI names (Windows 98 and Me), or no file
// list at all.
enum SelectionForm { WideNames, AnsiNames, NoFileList };
// A data object as the shell hands a selection over: CF_HDROP in global memory.
// The names are ANSI, as the tests' narrow literals are compiled. One reference.
IDataObject* CreateSelectionObject(const std::vector<std::string>& files, SelectionForm form = WideNames);
std::wstring WideFromAnsi(const std::string& ansi);

// A handler of class `activeClass` (1 the first class id, 2 the second)
// created for `riid` and initialised with the file names and the folder (a real
// folder, or "" for none), all ANSI, as the shell does before a menu, a
// right-drag menu or a page. Null when it could not be made.
void* MakeInitialisedHandler(uint8_t activeClass, REFIID riid, const std::vector<std::string>& files,
                             const std::string& folder, SelectionForm form = WideNames);
// Releases whichever interface of the handler it is given.
void ReleaseHandler(void* handlerInterface);
// Puts the process-wide state the handlers leave behind back to its load-time
// values (option records zero, no menu built), so that the
// next test, the installer's among them, starts as a freshly loaded library.
void ResetShelltyState();
// Pakelo's path as the installer writes it (ANSI, unquoted); "" removes it.
void SetPakeloPath(const std::string& ansiPath);
void SetShelltyMode(uint32_t mode);
