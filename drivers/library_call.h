#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "drivers/archive_driver.h"
#include "drivers/component_status.h"
#include "drivers/driver_messages.h"

// The Common Archiver API as the drivers call it. A library is loaded for one
// operation, its exports are looked up by name (<prefix><Function>) into the
// typed pointers below, called, and the library is freed before the operation
// returns (or, inside a LibraryHoldScope, when the command ends): no archive
// handle of an outside library survives a call.

typedef HANDLE ArchiverHandle;
typedef WORD(WINAPI* ArchiverGetVersionFunction)();
typedef BOOL(WINAPI* ArchiverCheckArchiveFunction)(LPCSTR archivePath, int mode);
typedef int(WINAPI* ArchiverCommandFunction)(HWND owner, LPCSTR commandLine, LPSTR output,
                                             DWORD outputSize);
typedef ArchiverHandle(WINAPI* ArchiverOpenArchiveFunction)(HWND owner, LPCSTR archivePath,
                                                           DWORD mode);
typedef int(WINAPI* ArchiverFindFirstFunction)(ArchiverHandle archive, LPCSTR wildcard,
                                               ArchiveEntry* entry);
typedef int(WINAPI* ArchiverFindNextFunction)(ArchiverHandle archive, ArchiveEntry* entry);
typedef int(WINAPI* ArchiverCloseArchiveFunction)(ArchiverHandle archive);
// <prefix>GetOriginalSizeEx: the 64-bit size of the member found last; FALSE when unknown.
typedef BOOL(WINAPI* ArchiverGetSizeExFunction)(ArchiverHandle archive, LONGLONG* size);
typedef BOOL(WINAPI* ArchiverSetDefaultPasswordFunction)(ArchiverHandle archive,
                                                         LPCSTR password);

// A command line is built in this many bytes; the library's report comes back
// in an output buffer of OutputBufferSize bytes, of which the library is told
// OutputBufferSize - 1.
constexpr size_t CommandBufferSize = 2048;
constexpr size_t OutputBufferSize = 65536;

// One Common Archiver API library as a driver uses it.
// While one of these lives, the libraries that the calls below load are freed
// only when the outermost one ends (one command's check, listing and
// operation then meet the same loaded library). Scopes nest.
struct LibraryHoldScope {
    LibraryHoldScope();
    ~LibraryHoldScope();
    LibraryHoldScope(const LibraryHoldScope&) = delete;
    LibraryHoldScope& operator=(const LibraryHoldScope&) = delete;
};

struct ArchiverLibrary {
    const char* fileName;   // "unlha32.dll"
    const char* prefix;     // "Unlha": the command function's name and the exports' prefix.
    ComponentId component;  // Its ComponentStatus entry.
};

// A command line under construction. Text that does not fit, or a path that
// holds a double quote, marks the whole command as refused: a command is
// handed over complete or not at all, never cut into a different one.
struct LibraryCommand {
    char text[CommandBufferSize];
    bool refused;
    CommandRefusal reason;
};

void StartCommand(LibraryCommand* command, const char* text);
void AddToCommand(LibraryCommand* command, const char* text);
// Adds the path in double quotes.
void AddQuotedToCommand(LibraryCommand* command, const char* path);

// Start-up probe: loads the library, reads its version function and records
// presence and the version text (made by formatVersion) in ComponentStatus.
typedef void (*ArchiverVersionFormatter)(unsigned version, char* destination, size_t capacity);
void ProbeArchiverLibrary(const ArchiverLibrary& library,
                          ArchiverVersionFormatter formatVersion = FormatArchiverVersion);
// Start-up probe of a library that is only checked for loading ("OK!!").
void ProbeLibraryLoads(ComponentId component, const char* fileName);
// Start-up probe of a file by the system's file search (program folder, current
// folder, system folders, PATH), or in `folder` only when it is given. Records
// "OK!!" and copies the full path into foundPath (when given); false if absent.
bool ProbeFile(ComponentId component, const char* fileName, const char* folder, char* foundPath,
               size_t foundPathCapacity);

// <prefix>CheckArchive. A library that no longer loads answers 0; the
// missing-component message appears only when it was present at start-up.
// *loaded (when given) tells whether the library could be asked at all.
int32_t ArchiverCheck(const ArchiveDriver& driver, const ArchiverLibrary& library,
                      const char* archivePath, int32_t checkMode, bool* loaded = nullptr);

// How a listing treats the library's answers.
enum ArchiverListRule : unsigned {
    ListPlain = 0,
    ListFirstSearchMustFind = 1,   // A first search that finds nothing fails the listing.
    ListSetDefaultPassword = 2,    // <prefix>SetDefaultPassword(handle, null) before the search.
};

// OpenArchive, FindFirst / FindNext into entries[0 ...], CloseArchive. Answers
// the number of entries filled, or -1 when the library is missing or the
// archive cannot be opened. The listing ends at -1, at any other nonzero answer
// (a library error), or when the entry table is full (the user is told that the
// rest is not shown); it never writes past EntryTableCapacity entries.
int32_t ArchiverList(const ArchiveDriver& driver, const ArchiverLibrary& library,
                     const char* archivePath, ArchiveEntry* entries, unsigned rules = ListPlain);

// A library loaded for one command, with its command function.
struct LoadedCommandFunction {
    HMODULE module;
    ArchiverCommandFunction run;
};

// Loads the library and looks up its command function; false (the missing
// component reported, nothing left loaded) when either is missing.
bool LoadCommandFunction(const ArchiveDriver& driver, const ArchiverLibrary& library,
                         LoadedCommandFunction* loaded);
// Calls the loaded command function with the command line, its report going
// into output (OutputBufferSize bytes, always terminated), and frees the
// library. A refused command is reported and answers 1 without a call.
int32_t CallCommandFunction(const ArchiveDriver& driver, const LoadedCommandFunction& loaded,
                            const LibraryCommand& command, char* output);

// Loads the library, calls its command function with the command line and
// shows the report when showOutput is set (a refused command is reported and
// answers 1, as does a library that does not load). Answers the command
// function's own result.
int32_t ArchiverRunCommand(const ArchiveDriver& driver, const ArchiverLibrary& library,
                           const LibraryCommand& command, bool showOutput);

// The command function on one archive: the switches (each followed by a
// blank), the quoted archive and, when given, a blank and the member list
// unchanged.
int32_t ArchiverRunOnArchive(const ArchiveDriver& driver, const ArchiverLibrary& library,
                             const char* switches, const char* archivePath, const char* memberList,
                             bool showOutput);

// The ShowResult setting: show the report of Extract, Compress, MakeSfx and
// DeleteMembers.
bool ShowResultWanted();

// The command function on an archive and a folder: the switches (each
// followed by a blank), the quoted archive, a blank, the quoted folder and,
// when given, a blank and the member list unchanged.
int32_t ArchiverRunWithFolder(const ArchiveDriver& driver, const ArchiverLibrary& library,
                              const char* switches, const char* archivePath, const char* folder,
                              const char* memberList, bool showOutput);

// Extract through the command function: the switches (each followed by a
// blank), the quoted archive, a blank, the quoted destination and, when given,
// a blank and the member list unchanged. Shows the report when ShowResult is 1.
int32_t ArchiverExtract(const ArchiveDriver& driver, const ArchiverLibrary& library,
                        const char* switches, const char* archivePath, const char* destination,
                        const char* memberList);
