#include "drivers/result_text.h"

#include <cstring>

#include "common/shared_dialogs.h"
#include "common/window_utils.h"

void ShowResultText(HWND owner, char* text, size_t capacity, const char* captureFile) {
    if (captureFile) {
        bool cut = false;
        if (!ReadCaptureFile(captureFile, text, capacity, &cut)) return;
    }
    ExpandLineBreaks(text, capacity);
    ForceForeground(owner);
    ShowResultDialog(owner, text);
}
