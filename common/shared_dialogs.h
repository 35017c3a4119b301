#pragma once
#include <windows.h>

#include <cstddef>

// The three uses of the shared dialog (resource 181).

// Set by any button of the opening progress dialog; the view build reads it
// between its steps and stops. ShowOpeningProgress clears it when it starts.
extern int CancelRequested;

// The work done inside the opening progress dialog: it runs during the
// dialog's initialisation, may change the dialog's caption and static text
// (IDC_SHARED_STATIC), sets the progress bar (range 0 to 100, PBM_SETPOS) and
// dispatches pending messages between its steps so that "中止" arrives.
typedef void (*OpeningBuildFunction)(HWND dialog, HWND mainWindow, HWND progressBar,
                                     void* context);

// Shows the opening progress over the main window with the archive path as
// caption, runs the build inside it and answers 1 when it finished, 2 when it
// was cancelled.
int ShowOpeningProgress(HWND mainWindow, const char* archivePath, OpeningBuildFunction build,
                        void* context);

// Shows a text of any length (lines separated by CR LF) in a scrolling box
// titled "処理結果" and waits for "了解".
void ShowResultDialog(HWND owner, const char* text);

// Asks for one line of text. `buffer` holds the prompt (shown as the caption)
// and receives the typed text, at most limit - 1 bytes and the terminating
// zero; initialText (or null) is shown selected. masked hides the typed
// characters. Answers 1 for "決定" (OK), 2 for "やめる" (cancel); callers use
// the buffer only after OK.
int AskText(HWND owner, char* buffer, const char* initialText, size_t limit, bool masked);
