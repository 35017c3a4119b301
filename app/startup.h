#pragma once
#include <windows.h>

// Runs Pakelo from start-up to shutdown and returns the process exit code.
int RunPakelo(HINSTANCE instance, const char* commandLine, int showCommand);

// The three stages of RunPakelo, for callers that run the message loop
// themselves (tests). StartPakelo does everything up to the message loop for a
// program file at programPath (its folder becomes ProgramFolder) and gives
// StartupContinues when the loop is to run, or else the exit code (0 a second
// instance that was refused or handed its command line over, or the main window
// could not be made; 1 the command line did all the work).
constexpr int StartupContinues = -1;
int StartPakelo(HINSTANCE instance, const char* programPath, const char* commandLine, int showCommand);
// Gets and dispatches messages, translating keys through the accelerator table
// for the main window, until the quit message arrives.
void RunMessageLoop();
// Everything after the loop; returns the exit code 1.
int ShutDownPakelo();

// ProgramFolder (the program file's folder, with its backslash; the last
// backslash is found with double-byte characters stepped over) and
// ConfigFolder (ProgramFolder followed by "config\").
void SetProgramFolders(const char* programPath);

// Chooses WorkFolder: the first of "tmp\", "tmp~0\", "tmp~1\"... that no
// global atom names yet; adds that atom and keeps it. Gives the atom.
ATOM ReserveWorkFolder();
// The atom of this instance's WorkFolder, 0 when none is held.
extern ATOM WorkFolderAtom;

// Menu command 40104: loads "Instoro.pkx" from ProgramFolder for one call of
// its export Instoro(owner), or tells the user why it cannot.
void StartSetupLibrary(HWND window);
