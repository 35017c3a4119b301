// The About box: the user's one view of what start-up found of the outside
// archiver components.
#include "drivers/about_box.h"

#include "resources/pakelo/resource_ids.h"

const char ProgramVersionText[] = "Version 1.00";

const AboutField AboutFields[ComponentCount] = {
    {IDC_ABOUT_UNLHA32, ComponentUnlha32, "【unlha32.dll】"},
    {IDC_ABOUT_UNZIP32, ComponentUnzip32, "【unzip32.dll】"},
    {IDC_ABOUT_ZIP32J, ComponentZip32j, "【zip32j.dll】"},
    {IDC_ABOUT_SFX32GUI, ComponentSfx32gui, "sfx32gui.dat"},
    {IDC_ABOUT_ZIP32, ComponentZip32, "zip32.dll"},
    {IDC_ABOUT_IZIP32J, ComponentIzip32j, "izip32j.dll"},
    {IDC_ABOUT_ZCRYPT32, ComponentZcrypt32, "zcrypt32.dll"},
    {IDC_ABOUT_CAB32, ComponentCab32, "【cab32.dll】"},
    {IDC_ABOUT_UNRAR32, ComponentUnrar32, "【unrar32.dll】"},
    {IDC_ABOUT_UNRAR_DLL, ComponentUnrarDll, "unrar.dll"},
    {IDC_ABOUT_RAR_EXE, ComponentRarExe, "rar.exe"},
    {IDC_ABOUT_DEFAULT_SFX, ComponentDefaultSfx, "default.sfx"},
    {IDC_ABOUT_TAR32, ComponentTar32, "【tar32.dll】"},
    {IDC_ABOUT_UNARJ32J, ComponentUnarj32j, "【unarj32j.dll】"},
    {IDC_ABOUT_ISH32, ComponentIsh32, "【ish32.dll】"},
    {IDC_ABOUT_YZ1, ComponentYz1, "【yz1.dll】"},
    {IDC_ABOUT_YZDEC, ComponentYzdec, "yzdec.exe"},
    {IDC_ABOUT_UNACE, ComponentUnace, "【unace.dll】"},
    {IDC_ABOUT_UNGCA32, ComponentUngca32, "【ungca32.dll】"},
    {IDC_ABOUT_GCAC, ComponentGcac, "【gcac.exe】"},
    {IDC_ABOUT_NOA, ComponentNoa, "【noa.dll】"},
    {IDC_ABOUT_777, Component777, "【777.exe】"},
};

// Dialog units to pixels of this dialog's font.
static int UnitsDown(HWND dialog, int units) {
    RECT rect = {0, 0, 0, units};
    MapDialogRect(dialog, &rect);
    return rect.bottom;
}
static int UnitsAcross(HWND dialog, int units) {
    RECT rect = {0, 0, units, 0};
    MapDialogRect(dialog, &rect);
    return rect.right;
}

static int TextWidth(HDC dc, const char* text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    return size.cx;
}

static void PlaceControl(HWND dialog, int id, int x, int y, int width, int height) {
    HWND control = GetDlgItem(dialog, id);
    if (control) SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// One name and one value per row, each row as high as the font's line, the
// name column as wide as the widest name and the value column as wide as the
// widest value, so that a name always stands level with its own value
// whatever font the box gets. The template's sizes are the least the box takes.
static void LayOutAboutRows(HWND dialog) {
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE);
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    HDC dc = GetDC(dialog);
    HGDIOBJ oldFont = dc && font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics = {};
    if (dc) GetTextMetricsA(dc, &metrics);
    int labelWidth = 0;
    int valueWidth = dc ? TextWidth(dc, "00.000") : 0;  // Room for the longest version form.
    char value[64];
    for (const AboutField& field : AboutFields) {
        if (!dc) break;
        int width = TextWidth(dc, field.label);
        if (width > labelWidth) labelWidth = width;
        GetDlgItemTextA(dialog, field.control, value, sizeof value);
        width = TextWidth(dc, value);
        if (width > valueWidth) valueWidth = width;
    }
    if (dc) {
        if (oldFont) SelectObject(dc, oldFont);
        ReleaseDC(dialog, dc);
    }

    const int gap = UnitsAcross(dialog, 4);
    const int groupLeft = UnitsAcross(dialog, 4);
    const int groupTop = UnitsDown(dialog, 36);
    int rowHeight = UnitsDown(dialog, 8);
    if (metrics.tmHeight > rowHeight) rowHeight = metrics.tmHeight;
    const int firstRow = UnitsDown(dialog, 46) > groupTop + metrics.tmHeight + 2 ? UnitsDown(dialog, 46)
                                                                                   : groupTop + metrics.tmHeight + 2;
    const int labelLeft = groupLeft + UnitsAcross(dialog, 6);
    int valueLeft = UnitsAcross(dialog, 71);
    if (valueLeft < labelLeft + labelWidth + gap) valueLeft = labelLeft + labelWidth + gap;
    if (valueWidth < UnitsAcross(dialog, 26)) valueWidth = UnitsAcross(dialog, 26);

    int row = 0;
    for (const AboutField& field : AboutFields) {
        int y = firstRow + row * rowHeight;
        HWND label = CreateWindowExA(0, "STATIC", field.label, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                     labelLeft, y, valueLeft - gap - labelLeft, rowHeight, dialog,
                                     (HMENU)(INT_PTR)(IDC_ABOUT_LABEL_FIRST + row), instance, nullptr);
        if (label && font) SendMessageA(label, WM_SETFONT, (WPARAM)font, FALSE);
        PlaceControl(dialog, field.control, valueLeft, y, valueWidth, rowHeight);
        ++row;
    }

    RECT client;
    GetClientRect(dialog, &client);
    int groupRight = valueLeft + valueWidth + UnitsAcross(dialog, 6);
    if (groupRight < UnitsAcross(dialog, 103)) groupRight = UnitsAcross(dialog, 103);
    int groupBottom = firstRow + row * rowHeight + UnitsDown(dialog, 3);
    if (groupBottom < UnitsDown(dialog, 225)) groupBottom = UnitsDown(dialog, 225);
    PlaceControl(dialog, IDC_ABOUT_GROUP, groupLeft, groupTop, groupRight - groupLeft, groupBottom - groupTop);
    int width = groupRight + groupLeft > client.right ? groupRight + groupLeft : client.right;
    int height = groupBottom + UnitsDown(dialog, 4) > client.bottom ? groupBottom + UnitsDown(dialog, 4) : client.bottom;
    if (width == client.right && height == client.bottom) return;
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, (frame.right - frame.left) - client.right + width,
                 (frame.bottom - frame.top) - client.bottom + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static void FillAboutBox(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, ProgramVersionText);
    for (const AboutField& field : AboutFields)
        SetDlgItemTextA(dialog, field.control, ComponentVersionText(field.component));
    LayOutAboutRows(dialog);
}

// The statics do not take the mouse, so a click anywhere reaches the dialog.
static INT_PTR CALLBACK AboutBoxProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: FillAboutBox(dialog); return TRUE;
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
}

INT_PTR ShowAboutBox(HWND owner) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT_BOX), owner, AboutBoxProcedure, 0);
}
