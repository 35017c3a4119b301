#pragma once
// Resource numbers of unrar32.dll's password dialog (also used by the
// tests, which answer the dialog through a window hook): the kit's numbers.
#include "archivers/common/password_dialog_ids.h"

#define IDD_RAR_PASSWORD ARC_IDD_PASSWORD
#define IDC_RAR_PASSWORD_PROMPT ARC_IDC_PASSWORD_PROMPT
#define IDC_RAR_PASSWORD_EDIT ARC_IDC_PASSWORD_EDIT
