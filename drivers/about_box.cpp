// The About box: the user's one view of what start-up found of the outside
// archiver components.
#include "drivers/about_box.h"

#include "resources/pakelo/resource_ids.h"

const char ProgramVersionText[] = "Version 1.00";

const AboutField AboutFields[ComponentCount] = {
    {IDC_ABOUT_UNLHA32, ComponentUnlha32},       {IDC_ABOUT_UNZIP32, ComponentUnzip32},
    {IDC_ABOUT_ZIP32J, ComponentZip32j},         {IDC_ABOUT_SFX32GUI, ComponentSfx32gui},
    {IDC_ABOUT_ZIP32, ComponentZip32},           {IDC_ABOUT_IZIP32J, ComponentIzip32j},
    {IDC_ABOUT_ZCRYPT32, ComponentZcrypt32},     {IDC_ABOUT_CAB32, ComponentCab32},
    {IDC_ABOUT_UNRAR32, ComponentUnrar32},       {IDC_ABOUT_UNRAR_DLL, ComponentUnrarDll},
    {IDC_ABOUT_RAR_EXE, ComponentRarExe},        {IDC_ABOUT_DEFAULT_SFX, ComponentDefaultSfx},
    {IDC_ABOUT_TAR32, ComponentTar32},           {IDC_ABOUT_UNARJ32J, ComponentUnarj32j},
    {IDC_ABOUT_ISH32, ComponentIsh32},           {IDC_ABOUT_YZ1, ComponentYz1},
    {IDC_ABOUT_YZDEC, ComponentYzdec},           {IDC_ABOUT_UNACE, ComponentUnace},
    {IDC_ABOUT_UNGCA32, ComponentUngca32},       {IDC_ABOUT_GCAC, ComponentGcac},
    {IDC_ABOUT_NOA, ComponentNoa},               {IDC_ABOUT_777, Component777},
};

static void FillAboutBox(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, ProgramVersionText);
    for (const AboutField& field : AboutFields)
        SetDlgItemTextA(dialog, field.control, ComponentVersionText(field.component));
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
