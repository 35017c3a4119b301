// Stand-in for <commctrl.h> in the native fuzz builds: the toolbar button
// record that the toolbar layout's table uses.
#pragma once
#include "windows.h"

typedef struct _TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[sizeof(void*) - 2];
    ULONG_PTR dwData;
    intptr_t iString;
} TBBUTTON;
#define TBSTATE_ENABLED 0x04
#define BTNS_BUTTON 0x00
#define BTNS_SEP 0x01
#define BTNS_DROPDOWN 0x08
