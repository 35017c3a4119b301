#pragma once
// Resource numbers of the self-extracting ZIP program.
#define IDD_ZIP_SFX 200
#define IDC_ZIP_SFX_FOLDER 2001
