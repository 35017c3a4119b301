#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Looks at a dialog as it is shown, in the font it is shown with, and names
// every control that a user would find covered, clipped or misplaced:
// - two controls that overlap (group boxes aside);
// - a control that crosses a group box's border or its caption;
// - a text that does not fit its control (a check box's or radio button's text
//   beside its mark, a push button's, a single-line static's; a wrapping
//   static's lines in its height), and a group box's caption;
// - a control reaching outside the dialog's client area.
// Embedded child dialogs (settings pages) are looked into, their controls taken
// in the outer dialog's coordinates. Hidden controls are passed over. Each fault
// is one line naming the controls by id and text.
std::vector<std::string> LayoutFaults(HWND dialog);

// One line per fault in UTF-8, for a failure message:
//     EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
std::string JoinFaults(const std::vector<std::string>& faults);

// Saves what the window shows on the screen as a 24-bit BMP file (for the next
// reader: the tests keep a few views of the dialogs they look at). false when
// the picture could not be taken or written.
bool SaveWindowPicture(HWND window, const std::string& path);
// The folder below the build where such pictures are kept, made if needed,
// with a trailing backslash.
std::string PictureFolder();
