#include "tests/support/layout_check.h"

#include <cstring>

#include "tests/support/test_paths.h"

namespace {

enum class Kind { GroupBox, Mark, PushButton, Static, Other };

struct Control {
    HWND window;
    RECT rect;  // In the outer dialog's client coordinates.
    Kind kind;
    std::string text;
    int id;
    RECT parent;  // The client area of the window holding it, outer coordinates.
};

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

Kind KindOf(HWND window) {
    std::string name = ClassOf(window);
    LONG style = (LONG)GetWindowLongPtrA(window, GWL_STYLE);
    if (_stricmp(name.c_str(), "Button") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return Kind::GroupBox;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Kind::Mark;
        default: return Kind::PushButton;
        }
    }
    if (_stricmp(name.c_str(), "Static") == 0) {
        int type = style & SS_TYPEMASK;
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP ||
            type == SS_SIMPLE)
            return Kind::Static;
    }
    return Kind::Other;
}

bool Visible(HWND window) { return (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void Collect(HWND outer, HWND parent, std::vector<Control>* controls) {
    RECT parentRect;
    GetClientRect(parent, &parentRect);
    MapWindowPoints(parent, outer, (POINT*)&parentRect, 2);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Visible(child)) continue;
        if (ClassOf(child) == "#32770") {
            Collect(outer, child, controls);
            continue;
        }
        Control control;
        control.window = child;
        GetWindowRect(child, &control.rect);
        MapWindowPoints(nullptr, outer, (POINT*)&control.rect, 2);
        control.kind = KindOf(child);
        control.text = TextOf(child);
        control.id = GetDlgCtrlID(child);
        control.parent = parentRect;
        controls->push_back(control);
    }
}

std::string Name(const Control& control) {
    return std::to_string(control.id) + " \"" + control.text + "\" (" + std::to_string(control.rect.left) + "," +
           std::to_string(control.rect.top) + "-" + std::to_string(control.rect.right) + "," +
           std::to_string(control.rect.bottom) + ")";
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The text's size in the control's own font; lines are measured by DrawText
// as the control draws them, wrapped to `wrapWidth` when it is not 0.
SIZE TextSize(HWND window, const std::string& text, int wrapWidth) {
    SIZE size = {0, 0};
    HDC dc = GetDC(window);
    if (!dc) return size;
    HFONT font = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    RECT rect = {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    std::string shown = text;
    if (wrapWidth == 0) {
        // Menu-style accelerator marks take no room.
        format &= ~(UINT)DT_NOPREFIX;
    }
    DrawTextA(dc, shown.c_str(), (int)shown.size(), &rect, format);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    if (shown.empty()) {
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

// Room that a check box's or radio button's mark and its gap take.
int MarkRoom() { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }

void CheckText(const Control& control, std::vector<std::string>* faults) {
    if (control.text.empty()) return;
    int width = control.rect.right - control.rect.left;
    int height = control.rect.bottom - control.rect.top;
    LONG style = (LONG)GetWindowLongPtrA(control.window, GWL_STYLE);
    switch (control.kind) {
    case Kind::Mark: {
        SIZE size = TextSize(control.window, control.text, 0);
        if (size.cx > width - MarkRoom()) faults->push_back("text clipped beside its mark: " + Name(control));
        if (size.cy > height + 1) faults->push_back("text taller than its control: " + Name(control));
        break;
    }
    case Kind::PushButton: {
        SIZE size = TextSize(control.window, control.text, 0);
        if (size.cx > width - 4) faults->push_back("button text clipped: " + Name(control));
        if (size.cy > height - 2) faults->push_back("button text taller than its button: " + Name(control));
        break;
    }
    case Kind::GroupBox: {
        SIZE size = TextSize(control.window, control.text, 0);
        if (size.cx > width - 8) faults->push_back("group caption clipped: " + Name(control));
        break;
    }
    case Kind::Static: {
        int type = style & SS_TYPEMASK;
        bool wraps = type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE &&
                     control.text.find_first_of(" \r\n") != std::string::npos;
        SIZE size = TextSize(control.window, control.text, wraps ? width : 0);
        if (!wraps && size.cx > width) faults->push_back("text clipped: " + Name(control));
        if (wraps && size.cx > width) faults->push_back("a word wider than its text field: " + Name(control));
        if (size.cy > height + 1) faults->push_back("text lines cut off: " + Name(control));
        break;
    }
    case Kind::Other: break;
    }
}

// The area inside a group box's border below its caption.
RECT GroupInside(const Control& group) {
    SIZE caption = TextSize(group.window, group.text.empty() ? "X" : group.text, 0);
    RECT inside = group.rect;
    inside.left += 2;
    inside.right -= 2;
    inside.top += caption.cy;
    inside.bottom -= 2;
    return inside;
}

}  // namespace

std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<Control> controls;
    Collect(dialog, dialog, &controls);
    std::vector<std::string> faults;
    RECT client;
    GetClientRect(dialog, &client);
    for (const Control& control : controls) {
        CheckText(control, &faults);
        if (!Inside(control.rect, client)) faults.push_back("outside the dialog: " + Name(control));
        else if (!Inside(control.rect, control.parent)) faults.push_back("outside its page: " + Name(control));
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            if (!Overlap(a.rect, b.rect)) continue;
            bool aGroup = a.kind == Kind::GroupBox, bGroup = b.kind == Kind::GroupBox;
            if (!aGroup && !bGroup) {
                faults.push_back("overlap: " + Name(a) + " and " + Name(b));
                continue;
            }
            // A control (or a smaller group) that touches a group lies wholly
            // inside it, clear of its border and caption.
            const Control& group = aGroup && (!bGroup || Inside(b.rect, a.rect)) ? a : b;
            const Control& other = &group == &a ? b : a;
            if (!Inside(other.rect, GroupInside(group)))
                faults.push_back("on the border of group " + Name(group) + ": " + Name(other));
        }
    }
    return faults;
}

// The controls' texts are in code page 932; the report is read on a UTF-8 terminal.
static std::string ToUtf8(const std::string& text) {
    int wide = MultiByteToWideChar(932, 0, text.c_str(), (int)text.size(), nullptr, 0);
    if (wide <= 0) return text;
    std::wstring wideText((size_t)wide, L'\0');
    MultiByteToWideChar(932, 0, text.c_str(), (int)text.size(), &wideText[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wideText.c_str(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string utf8((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wideText.c_str(), wide, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::string JoinFaults(const std::vector<std::string>& faults) {
    std::string joined;
    for (const std::string& fault : faults) joined += ToUtf8(fault) + "\n";
    return joined;
}

std::string PictureFolder() {
    std::string folder = TestProgramFolder() + "screenshots\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        GdiFlush();
        SelectObject(memory, old);
        DWORD rowBytes = ((DWORD)width * 3 + 3) & ~3u;
        DWORD imageBytes = rowBytes * (DWORD)height;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageBytes;
        std::string contents((const char*)&file, sizeof file);
        contents.append((const char*)&info.bmiHeader, sizeof info.bmiHeader);
        contents.append((const char*)bits, imageBytes);
        saved = WriteWholeFile(path, contents);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}
