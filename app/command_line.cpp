// The command-line verbs and plain file lists are not handled yet: every
// command line leaves the main window to be shown.
#include "app/command_line.h"

int RunCommandLine(HWND, const char*) { return 0; }
