#pragma once
#include <windows.h>

#include <functional>

// Under Wine a modal property sheet is activated before its initialisation has
// run: at that moment it has neither its caption nor its first page. A dialog
// handler (DialogRobot) that gets a sheet hands it on here and
// answers 0; `action` then runs from the sheet's own message loop, once it is
// complete, and the button it answers (0 for none) is pressed.
void WhenSheetReady(HWND sheet, std::function<int(HWND sheet)> action);

// Makes the page at `index` current (creating it if it was never shown) and
// gives its window.
HWND ShowSheetPage(HWND sheet, int index);
