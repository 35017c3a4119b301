#include <windows.h>
#include <commctrl.h>

#include "archive/archive_views.h"
#include "common/text.h"

void FormatStatusBar(const char* extension, bool selfExtracting, int fileCount, uint64_t totalSize,
                     uint32_t archiveSize, StatusBarLayout* layout) {
    static const int plainEdges[6] = {38, 138, 280, 420, 514, 2000};
    // "-SFX" needs room: the first five parts are 30 pixels wider.
    const int widen = selfExtracting ? 30 : 0;
    for (int i = 0; i < 6; ++i) layout->rightEdges[i] = plainEdges[i] + (i < 5 ? widen : 0);

    // Part 0 shows the second to fourth characters of the extension in capitals.
    char letters[4] = {};
    for (int i = 0; i < 3 && extension[0] != '\0' && extension[i + 1] != '\0'; ++i) {
        char c = extension[i + 1];
        letters[i] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    FormatText(layout->texts[0], sizeof layout->texts[0], "[%s%s", letters, selfExtracting ? "-SFX]" : "]");
    FormatText(layout->texts[1], sizeof layout->texts[1], "ファイル数:%4d個", fileCount);
    // The sizes are added up and multiplied in 64 bits: 32767 members of a few
    // hundred kilobytes already pass 32 bits, and so does archive size × 100.
    FormatText(layout->texts[2], sizeof layout->texts[2], "合計サイズ:%10lluByte",
               (unsigned long long)totalSize);
    FormatText(layout->texts[3], sizeof layout->texts[3], "書庫サイズ:%10luByte", (unsigned long)archiveSize);
    unsigned long long ratio = totalSize == 0 ? 0 : (uint64_t)archiveSize * 100 / totalSize;
    FormatText(layout->texts[4], sizeof layout->texts[4], "全体圧縮率:%3llu%%", ratio);
}

void ScaleStatusBarEdges(StatusBarLayout* layout, int dotsPerInch) {
    if (dotsPerInch <= 0) return;
    for (int i = 0; i < 5; ++i) layout->rightEdges[i] = MulDiv(layout->rightEdges[i], dotsPerInch, 96);
}

static int ScreenDotsPerInch(HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return 96;
    int dotsPerInch = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return dotsPerInch;
}

void ShowStatusBarLayout(HWND statusBar, const StatusBarLayout& layout) {
    StatusBarLayout scaled = layout;
    ScaleStatusBarEdges(&scaled, ScreenDotsPerInch(statusBar));
    SendMessageA(statusBar, SB_SETPARTS, 6, (LPARAM)scaled.rightEdges);
    for (int part = 0; part < 5; ++part) SendMessageA(statusBar, SB_SETTEXTA, part, (LPARAM)layout.texts[part]);
    SendMessageA(statusBar, SB_SETTEXTA, 5, (LPARAM) "");
}
