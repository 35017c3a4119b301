#pragma once
// Resource numbers of the ZIP libraries' password dialog (also used by the
// tests, which answer the dialog through a window hook): the kit's numbers.
#include "archivers/common/password_dialog_ids.h"

#define IDD_ZIP_PASSWORD ARC_IDD_PASSWORD
#define IDC_ZIP_PASSWORD_PROMPT ARC_IDC_PASSWORD_PROMPT
#define IDC_ZIP_PASSWORD_EDIT ARC_IDC_PASSWORD_EDIT
#define IDC_ZIP_PASSWORD_CONFIRM_LABEL ARC_IDC_PASSWORD_CONFIRM_LABEL
#define IDC_ZIP_PASSWORD_CONFIRM ARC_IDC_PASSWORD_CONFIRM
