#pragma once
#include <windows.h>

// The command function of Zip32j.dll.
//   -r -S -v [-e] -<level> "<archive>" <member list>
// adds the files named by the list (relative to the current folder) to the
// archive: -r enters folders, -S includes hidden and system files, -v reports
// each file, -e encrypts with a password asked in the library's dialog, -0 to -9
// choose the level. Members of the same name are replaced.
//   --sfx "<archive>"
// writes beside the archive a self-extracting program of the same name with the
// extension exe: the self-extracting program Sfx32gui.dat followed by the members.
int ZipRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize);
