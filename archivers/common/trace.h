#pragma once
// A trace of the exported calls, for tests. When the environment variable
// ARCHIVER_TRACE names a file, each exported call appends one line to it:
// the function name and its arguments separated by tabs, strings as they were
// given, ending in CR LF. Example:
//   Unlha<TAB>0000000000000000<TAB>e -a1 -jyc "C:\a.lzh" "C:\out\" *.*<TAB>65535
// Nothing is written when the variable is not set. Passwords never reach the
// trace: ArcTraceCommand masks the values of the switches it is told are secret.
// FindNext, called once per member, writes its line when the variable was set
// at the library's previous traced call (the FindFirst of its search): a
// lookup of the variable per member would cost more under Wine than the
// member's record.
#include <windows.h>

// One line: the function name, then the arguments already formatted by the
// caller (tab separated); `format` follows printf.
void ArcTrace(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a search step: no lookup of the variable when the previous
// traced call found it unset.
void ArcTraceSearchStep(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The line of a command function call. `secretSwitches` is a null-terminated
// list of switch prefixes (for example "-P") whose values are written as "***",
// both when joined to the switch and when given as the next word; may be null.
void ArcTraceCommand(const char* function, HWND owner, const char* commandLine, DWORD outputSize,
                     const char* const* secretSwitches);
