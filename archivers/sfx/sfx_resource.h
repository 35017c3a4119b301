#pragma once
// Resources of the self-extracting LZH program.
#define IDD_SFX_DESTINATION 100
#define IDC_SFX_FOLDER 1001
#define IDC_SFX_BROWSE 1002
#define IDC_SFX_LABEL 1003
