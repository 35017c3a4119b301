#pragma once
#include <windows.h>

// The System and Help menus' commands that need no archive work of their own.

// The address command 40043 opens.
extern const char HomePageAddress[];

// 40011: asks for an archive and opens it; a file that no driver reads gets
// the warning and changes nothing.
void OpenArchiveCommand(HWND window);
// 40010: closes the open archive and resets the status bar.
void CloseArchiveCommand(HWND window);
// 40012: the help file beside the program, through the shell.
void OpenHelpCommand(HWND window);
// 40043: the home page in the user's browser.
void OpenHomePageCommand(HWND window);
// 40101: every row of the list, when the list has the keyboard focus.
void SelectAllMembersCommand(HWND window);
