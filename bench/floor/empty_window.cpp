// The least a Windows GUI program under Wine can do before it shows a list: it
// starts, creates a main window of Pakelo's class with an owner-data list view
// of the given number of rows, shows it and waits for the close request. It
// reads no archive and loads no shell icons. bench/open_benchmark.exe times it
// the same way as Pakelo.exe, as the floor an opening cannot go below.
// Usage: empty_window.exe <rows>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "resources/pakelo/resource_ids.h"

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        HWND list = GetDlgItem(window, IDC_LIST_VIEW);
        if (list) MoveWindow(list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    case WM_NOTIFY: {
        NMLVDISPINFOA* info = (NMLVDISPINFOA*)lParam;
        if (info->hdr.code == LVN_GETDISPINFOA && (info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0)
            snprintf(info->item.pszText, (size_t)info->item.cchTextMax, "%d", info->item.iItem);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    int rows = atoi(commandLine);
    if (rows < 0) rows = 0;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "Pakelo";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, "Pakelo", "Pakelo(empty)", WS_OVERLAPPEDWINDOW, 40, 40, 640, 480, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 1;
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 640,
                                480, window, (HMENU)(INT_PTR)IDC_LIST_VIEW, instance, nullptr);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = (char*)"name";
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
    SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)rows, 0);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
