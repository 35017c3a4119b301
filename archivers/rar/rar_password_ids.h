#pragma once
// Resource numbers of unrar32.dll's password dialog (also used by the tests,
// which answer the dialog through a window hook).
#define IDD_RAR_PASSWORD 100
#define IDC_RAR_PASSWORD_PROMPT 1001
#define IDC_RAR_PASSWORD_EDIT 1002
