#pragma once
// The functions a plug-in library ("*.pkp" in the "plugin" folder) exports.
// Plug-ins are written against exactly this interface: the C calling
// convention of 32-bit Windows (on x86-64 there is only the one convention),
// zero-terminated ANSI strings in the system code page, and the 560-byte
// member record of the Common Archiver API as the entry table.
#include <windows.h>

#include "drivers/archive_entry.h"

#define PKP_CALL __cdecl

// Writes the display name (at most 63 characters and the zero) into the buffer.
typedef int(PKP_CALL* PkpQuestionNameFunction)(char* buffer);
// The plug-in's version times 100.
typedef int(PKP_CALL* PkpQuestionVersionFunction)();
// 1 asks for an entry in the plug-in pop-up.
typedef int(PKP_CALL* PkpCallByStartUpFunction)(HWND mainWindow);
// The user chose the plug-in's entry; isOpen is 1 while an archive is open.
typedef int(PKP_CALL* PkpCallByPluginMenuFunction)(HWND mainWindow, char isOpen, const char* archivePath);
// -1: not the plug-in's file; n >= 0: n records written from entries[0].
typedef int(PKP_CALL* PkpCallByCheckFileFunction)(HWND mainWindow, const char* path, ArchiveEntry* entries);
// The destination ends with a backslash and exists; 0 means success.
typedef int(PKP_CALL* PkpCallByExpandFileFunction)(HWND mainWindow, const char* archivePath,
                                                    const char* destination, const char* memberList);

// Export names, looked up exactly as written.
#define PKP_QUESTION_NAME "PKP_QuestionName"
#define PKP_QUESTION_VERSION "PKP_QuestionVersion"
#define PKP_CALL_BY_START_UP "PKP_CallByStartUp"
#define PKP_CALL_BY_PLUGIN_MENU "PKP_CallByPluginMenu"
#define PKP_CALL_BY_CHECK_FILE "PKP_CallByCheckFile"
#define PKP_CALL_BY_EXPAND_FILE "PKP_CallByExpandFile"

// The longest display name a plug-in may write, without the zero.
constexpr int PluginNameLimit = 63;
