#pragma once
// Resource numbers of the password dialog template each library carries in its
// resources (the tests answer the dialog by them through a window hook). The
// confirmation line is optional: a template without it asks once.
#define ARC_IDD_PASSWORD 100
#define ARC_IDC_PASSWORD_PROMPT 1001
#define ARC_IDC_PASSWORD_EDIT 1002
#define ARC_IDC_PASSWORD_CONFIRM_LABEL 1003
#define ARC_IDC_PASSWORD_CONFIRM 1004
