#pragma once
// Resource numbers of unarj32j.dll's password dialog (also used by the tests,
// which answer the dialog through a window hook).
#define IDD_ARJ_PASSWORD 100
#define IDC_ARJ_PASSWORD_PROMPT 1001
#define IDC_ARJ_PASSWORD_EDIT 1002
