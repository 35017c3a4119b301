#pragma once
// Command, control and resource numbers of Pakelo.exe, grouped by menu and dialog.

// The shared dialog: opening progress, the result text and the one-line question.
#define IDD_SHARED_DIALOG 181
#define IDC_SHARED_PROGRESS 1218  // Progress bar of the opening progress.
#define IDC_SHARED_EDIT 1219      // Result text, or the answer of a question.
#define IDC_SHARED_STATIC 1225    // Line of text under the progress bar.
// Buttons 1 (IDOK) and 2 (IDCANCEL) are the dialog's two buttons.
