#pragma once
#include <windows.h>

// Fills the "送る" pop-up of the list's context menu from the user's SendTo folder.
void BuildSendToMenu(HMENU sendToMenu);
