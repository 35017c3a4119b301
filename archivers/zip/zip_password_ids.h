#pragma once
// Resource numbers of the ZIP libraries' password dialog (also used by the
// tests, which answer the dialog through a window hook).
#define IDD_ZIP_PASSWORD 100
#define IDC_ZIP_PASSWORD_PROMPT 1001
#define IDC_ZIP_PASSWORD_EDIT 1002
#define IDC_ZIP_PASSWORD_CONFIRM_LABEL 1003
#define IDC_ZIP_PASSWORD_CONFIRM 1004
