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

void FitStatusBarEdges(StatusBarLayout* layout, const int textWidths[5], int padding) {
    int left = 0, shift = 0;
    for (int i = 0; i < 5; ++i) {
        int edge = layout->rightEdges[i] + shift;
        int needed = left + textWidths[i] + padding;
        if (edge < needed) {
            shift += needed - edge;
            edge = needed;
        }
        layout->rightEdges[i] = edge;
        left = edge;
    }
    if (layout->rightEdges[5] != -1 && layout->rightEdges[5] < left + 1) layout->rightEdges[5] = left + 1;
}

// Each text's width in the font the status bar draws with.
static void MeasureStatusTexts(HWND statusBar, const StatusBarLayout& layout, int widths[5]) {
    for (int i = 0; i < 5; ++i) widths[i] = 0;
    HDC dc = GetDC(statusBar);
    if (!dc) return;
    // Without a font of its own the control draws with the system's status font.
    HFONT font = (HFONT)SendMessageA(statusBar, WM_GETFONT, 0, 0);
    HFONT made = nullptr;
    if (!font) {
        NONCLIENTMETRICSA metrics = {};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            made = CreateFontIndirectA(&metrics.lfStatusFont);
        font = made;
    }
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < 5; ++i) {
        SIZE size = {};
        if (GetTextExtentPoint32A(dc, layout.texts[i], lstrlenA(layout.texts[i]), &size)) widths[i] = size.cx;
    }
    SelectObject(dc, old);
    if (made) DeleteObject(made);
    ReleaseDC(statusBar, dc);
}

// The room a part needs beside its text: the gap between parts and the
// margin the control leaves before and after the text.
static int StatusPartPadding(HWND statusBar) {
    int borders[3] = {0, 0, 0};
    SendMessageA(statusBar, SB_GETBORDERS, 0, (LPARAM)borders);
    return borders[2] + 6;
}

void ShowStatusBarLayout(HWND statusBar, const StatusBarLayout& layout) {
    StatusBarLayout scaled = layout;
    ScaleStatusBarEdges(&scaled, ScreenDotsPerInch(statusBar));
    int widths[5];
    MeasureStatusTexts(statusBar, layout, widths);
    FitStatusBarEdges(&scaled, widths, StatusPartPadding(statusBar));
    SendMessageA(statusBar, SB_SETPARTS, 6, (LPARAM)scaled.rightEdges);
    for (int part = 0; part < 5; ++part) SendMessageA(statusBar, SB_SETTEXTA, part, (LPARAM)layout.texts[part]);
    SendMessageA(statusBar, SB_SETTEXTA, 5, (LPARAM) "");
}
