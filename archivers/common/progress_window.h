#pragma once
// The progress window of the bundled libraries. While a command extracts or
// compresses, a small window owned by the caller's window shows the current
// member, a bar and a "中止" button. The library runs on its caller's thread,
// so every step also dispatches the thread's pending messages: the caller's
// window keeps painting (it is disabled meanwhile, as under a modal dialog,
// so that no command of it runs inside the library).
//
// A stop is clean: ArcWriteOutputFile refuses to write once the user stopped,
// so the member being written is discarded (nothing half-written is left under
// its name), and ArcReplaceWithTemporary refuses to swap a rewritten archive
// in, so an archive being updated keeps its old contents.
//
// The window shows only when the work lasts longer than a moment; without an
// owner window (or with one that is not a window) nothing is shown and the
// steps only count.
#include <windows.h>

#include <cstddef>

#include "archivers/common/report.h"

// The command function's answer when the user stopped the work.
constexpr int ArcErrorCancelled = 0x8016;

// Begins the progress of one command; `caption` is the window's title
// ("解凍しています" ...). Commands do not nest; a second begin restarts.
void ArcBeginProgress(HWND owner, const char* caption);
// The number of members the command expects to handle, for the bar (0: unknown).
void ArcSetProgressTotal(size_t members);
// One member begins: shows its name, moves the bar, dispatches messages.
// false once the user has stopped the work: the caller ends its loop.
bool ArcProgressStep(const char* member);
// Dispatches messages during a long member, at most every few milliseconds.
void ArcProgressPump();
// Whether the user has stopped the work of the current command.
bool ArcProgressCancelled();
// Ends the progress: the window goes and the owner is enabled again. When the
// user stopped the work the report (when given) says so and the answer is
// ArcErrorCancelled; otherwise `result` is given back.
int ArcEndProgress(int result, ArcReport* report);
// The report's line for a stopped command, for commands whose report is gone
// by the time the progress ends; nothing when the work was not stopped.
void ArcReportIfStopped(ArcReport* report);

// The window's class name, for tests that look for it.
extern const char ArcProgressWindowClass[];
// The control ids of the window's member text, bar and "中止" button.
constexpr int ArcProgressMemberId = 101;
constexpr int ArcProgressBarId = 102;
constexpr int ArcProgressCancelId = IDCANCEL;
