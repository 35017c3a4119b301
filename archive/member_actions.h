#pragma once
#include <windows.h>

// Acting on the selected members of the list: opening them with their
// programs, a trial run, extracting them, sending them to a "送る" target.
// Members are put into the WorkFolder first.

constexpr int MemberActionOpen = 0;
constexpr int MemberActionExtract = 1;
constexpr int MemberActionTrialRun = 2;

// Action 0 opens the selected members, 2 extracts the whole archive and then
// opens them (a program finds its companion files beside it), 1 extracts them
// to the place the settings give. A member that cannot be started gets the
// warning, once per member.
void ActOnSelectedMembers(HWND window, int action);
// The double click and Enter on the list: the action DoubleClickAction names.
void RunDoubleClickAction(HWND window);
// Command 240 + n: the selected members extracted and copied into target n of
// the "送る" menu, `targetPath` (a folder, or the folder a shortcut leads to),
// or handed one by one to the program the target is. Nothing for a null path.
void SendSelectedMembers(HWND window, const char* targetPath);

// How the shell is asked to open a file (with parameters or none), and how the
// program associated with a file is found. The shell's own by default; tests
// replace them. `open` gives the shell's result (32 or below is a failure);
// `findProgram` fills `program` (MAX_PATH bytes) and gives 1 when one is found.
struct MemberShellCalls {
    INT_PTR (*open)(HWND owner, const char* file, const char* parameters);
    int (*findProgram)(const char* file, char* program);
};
extern MemberShellCalls MemberShell;
