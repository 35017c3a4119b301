// The About box: every component's start-up state in its field, in the order on
// screen, and closing on any command or click.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "drivers/about_box.h"
#include "drivers/component_status.h"
#include "resources/pakelo/resource_ids.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// The rows top to bottom: the value field's control, the name beside it, the component.
struct FieldRow {
    int control;
    const char* label;
    ComponentId component;
};
const FieldRow Fields[] = {
    {1000, "【unlha32.dll】", ComponentUnlha32},  {1002, "【unzip32.dll】", ComponentUnzip32},
    {1008, "【zip32j.dll】", ComponentZip32j},    {1011, "sfx32gui.dat", ComponentSfx32gui},
    {1015, "zip32.dll", ComponentZip32},         {1010, "izip32j.dll", ComponentIzip32j},
    {1017, "zcrypt32.dll", ComponentZcrypt32},   {1003, "【cab32.dll】", ComponentCab32},
    {1004, "【unrar32.dll】", ComponentUnrar32},  {1005, "unrar.dll", ComponentUnrarDll},
    {1012, "rar.exe", ComponentRarExe},          {1013, "default.sfx", ComponentDefaultSfx},
    {1006, "【tar32.dll】", ComponentTar32},      {1007, "【unarj32j.dll】", ComponentUnarj32j},
    {1009, "【ish32.dll】", ComponentIsh32},      {1014, "【yz1.dll】", ComponentYz1},
    {1016, "yzdec.exe", ComponentYzdec},         {1018, "【unace.dll】", ComponentUnace},
    {1086, "【ungca32.dll】", ComponentUngca32},  {1088, "【gcac.exe】", ComponentGcac},
    {1087, "【noa.dll】", ComponentNoa},          {1089, "【777.exe】", Component777},
};
static_assert(sizeof Fields / sizeof Fields[0] == ComponentCount, "one field per component");

std::string ControlText(HWND dialog, int control) {
    char text[512] = {};
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

// The control's rectangle in the dialog's client area, and the rectangle the
// dialog units give.
RECT ControlRect(HWND dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
RECT UnitsRect(HWND dialog, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    MapDialogRect(dialog, &rect);
    return rect;
}

// The static control holding exactly this text, or null.
HWND ChildWithText(HWND dialog, const std::string& text) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char buffer[1024] = {};
        GetWindowTextA(child, buffer, sizeof buffer);
        if (text == buffer) return child;
    }
    return nullptr;
}

// A box that does not close within five seconds is ended with this result, so
// that a fault fails the test instead of hanging it.
const INT_PTR ForcedEnd = 77;
bool BoxWasStuck = false;
void CALLBACK EndStuckBox(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    BoxWasStuck = true;
    EndDialog(dialog, ForcedEnd);
}
void WatchForStuckBox(HWND dialog) { SetTimer(dialog, 2, 5000, EndStuckBox); }

void CloseByRightClick(HWND dialog) {
    PostMessageA(dialog, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    WatchForStuckBox(dialog);
}

// What the box showed, read when it was activated.
struct Shown {
    std::string caption, version;
    std::vector<std::string> values;
};

// Opens the box from `open` with the robot reading it and then closing it
// with a right-click; gives what it showed.
template <typename Open>
Shown ReadAboutBox(Open open) {
    Shown shown;
    DialogRobot robot;
    robot.Handle([&shown](HWND dialog) {
        shown.caption = DialogCaption(dialog);
        shown.version = ControlText(dialog, IDC_ABOUT_VERSION);
        for (const FieldRow& field : Fields) shown.values.push_back(ControlText(dialog, field.control));
        CloseByRightClick(dialog);
        return 0;
    });
    open();
    return shown;
}

// The template and the texts, with every other component present as set up by
// the test below (component n shows "v<n>").
void CheckAboutBox(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    RECT least = UnitsRect(dialog, 0, 0, 107, 229);
    EXPECT_GE(client.right, least.right) << "at least the template's size";
    EXPECT_GE(client.bottom, least.bottom) << "at least the template's size";
    EXPECT_EQ(DialogCaption(dialog), "バージョン情報");
    LOGFONTA font = {};
    GetObjectA((HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "ＭＳ Ｐゴシック");
    EXPECT_FALSE(GetDlgItem(dialog, IDOK)) << "no buttons";
    EXPECT_EQ(ControlText(dialog, IDC_ABOUT_VERSION), ProgramVersionText);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDC_ABOUT_VERSION), GWL_STYLE) & SS_RIGHT);
    for (const char* text : {"for Windows98/Me/NT/2000", "DLL Version"})
        EXPECT_TRUE(ChildWithText(dialog, text)) << text;
    // One name and its value per row, level with each other, rows in order
    // without overlapping, nothing clipped in the font the box is shown with.
    int previousBottom = 0;
    for (size_t i = 0; i < sizeof Fields / sizeof Fields[0]; ++i) {
        const FieldRow& field = Fields[i];
        HWND value = GetDlgItem(dialog, field.control);
        HWND label = GetDlgItem(dialog, IDC_ABOUT_LABEL_FIRST + (int)i);
        ASSERT_TRUE(value && label) << field.label;
        EXPECT_EQ(ControlText(dialog, IDC_ABOUT_LABEL_FIRST + (int)i), field.label);
        RECT valueRect = ControlRect(dialog, value), labelRect = ControlRect(dialog, label);
        EXPECT_EQ(labelRect.top, valueRect.top) << field.label;
        EXPECT_EQ(labelRect.bottom, valueRect.bottom) << field.label;
        EXPECT_LE(labelRect.right, valueRect.left) << field.label;
        EXPECT_GE(valueRect.top, previousBottom) << field.label;
        previousBottom = valueRect.bottom;
        std::string expected = field.component % 2 == 0 ? "v" + std::to_string(field.component) : "----";
        EXPECT_EQ(ControlText(dialog, field.control), expected) << field.label;
    }
    std::vector<std::string> faults = LayoutFaults(dialog);
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
    ShowWindow(dialog, SW_SHOW);
    SaveWindowPicture(dialog, PictureFolder() + "about_box.bmp");
}

TEST(AboutBox, EachFieldShowsItsComponentAsStartUpFoundIt) {
    // Every other component present, each with a text of its own, so that a
    // field showing the wrong component cannot go unnoticed.
    for (int id = 0; id < ComponentCount; ++id) {
        if (id % 2 == 0) {
            MarkComponentPresent((ComponentId)id, ("v" + std::to_string(id)).c_str());
        } else {
            MarkComponentAbsent((ComponentId)id);
        }
    }
    DialogRobot robot;
    robot.Handle([](HWND dialog) {
        CheckAboutBox(dialog);
        CloseByRightClick(dialog);
        return 0;
    });
    EXPECT_EQ(ShowAboutBox(nullptr), 0);
    EXPECT_EQ(robot.Pending(), 0u);
    for (int id = 0; id < ComponentCount; ++id) MarkComponentAbsent((ComponentId)id);
}

// The gesture a row makes once the box shows, by real input where there is one.
using Gesture = void (*)(HWND dialog);

void Click(HWND dialog, DWORD down, DWORD up) {
    // On a value field: the statics let the click through to the dialog.
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, IDC_ABOUT_UNLHA32), &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = down;
    inputs[1].mi.dwFlags = up;
    SendInput(2, inputs, sizeof(INPUT));
}

void Press(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

Gesture CurrentGesture = nullptr;

void CALLBACK MakeGesture(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    SetForegroundWindow(dialog);
    CurrentGesture(dialog);
}

TEST(AboutBox, AnyCommandOrMouseButtonClosesIt) {
    struct Row {
        const char* label;
        Gesture gesture;
    } rows[] = {
        {"left click", [](HWND d) { Click(d, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }},
        {"right click", [](HWND d) { Click(d, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }},
        {"middle click", [](HWND d) { Click(d, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP); }},
        {"Enter", [](HWND) { Press(VK_RETURN); }},
        {"Escape", [](HWND) { Press(VK_ESCAPE); }},
        {"system menu close", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Row& row : rows) {
        CurrentGesture = row.gesture;
        DialogRobot robot;
        robot.Handle([](HWND dialog) {
            SetTimer(dialog, 1, 300, MakeGesture);
            WatchForStuckBox(dialog);
            return 0;
        });
        EXPECT_EQ(ShowAboutBox(nullptr), 0) << row.label << " did not close the box";
    }
}

TEST(AboutBox, MainWindowCommandShowsWhatStartUpFound) {
    // Some bundled libraries beside the program, the rest missing; a stand-in
    // for cab32.dll with a version of its own.
    std::string folder = MakeProgramFolder("about_box_some_missing", {"unlha32.dll", "Zip32j.dll", "zip32.dll"});
    ASSERT_TRUE(CopyFileA((TestProgramFolder() + "fakes\\fake_archiver.dll").c_str(), (folder + "cab32.dll").c_str(),
                          FALSE));
    SetEnvironmentVariableA("FAKE_ARCHIVER_VERSION", "321");
    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder), StartupContinues);
    SetEnvironmentVariableA("FAKE_ARCHIVER_VERSION", nullptr);
    std::vector<ComponentId> present = {ComponentUnlha32, ComponentZip32j, ComponentZip32, ComponentCab32};
    std::vector<std::string> startUpTexts;
    for (const FieldRow& field : Fields) startUpTexts.push_back(ComponentVersionText(field.component));
    // Gone after start-up: the box still shows what start-up found.
    ASSERT_TRUE(DeleteFileA((folder + "unlha32.dll").c_str()));

    BoxWasStuck = false;
    Shown shown = ReadAboutBox([&] { SendMessageA(pakelo.window(), WM_COMMAND, IDM_ABOUT, 0); });
    EXPECT_FALSE(BoxWasStuck);
    EXPECT_EQ(shown.caption, "バージョン情報");
    EXPECT_EQ(shown.version, ProgramVersionText);
    ASSERT_EQ(shown.values.size(), (size_t)ComponentCount);
    for (size_t i = 0; i < shown.values.size(); ++i) {
        const char* name = ComponentFileName(Fields[i].component);
        bool isPresent = std::find(present.begin(), present.end(), Fields[i].component) != present.end();
        EXPECT_EQ(shown.values[i], startUpTexts[i]) << name;
        EXPECT_EQ(shown.values[i] != "----", isPresent) << name << (isPresent ? " was beside the program" : " was missing");
    }
    EXPECT_EQ(shown.values[7], "3.21") << "cab32.dll's own version";
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(pakelo.Close(), 1);
}

}  // namespace
