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
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_paths.h"

namespace {

const char LabelsAbove[] =
    "    【unlha32.dll】     【unzip32.dll】       【zip32j.dll】     sfx32gui.dat            zip32.dll         "
    "izip32j.dll       zcrypt32.dll       【cab32.dll】";
const char LabelsBelow[] =
    "    【unrar32.dll】           unrar.dll            rar.exe        default.sfx        【tar32.dll】    "
    "【unarj32j.dll】        【ish32.dll】          【yz1.dll】         yzdec.exe       【unace.dll】    "
    "【ungca32.dll】       【gcac.exe】          【noa.dll】        【777.exe】";

// The value fields top to bottom: control, its y in dialog units, component.
struct FieldRow {
    int control;
    int y;
    ComponentId component;
};
const FieldRow Fields[] = {
    {1000, 46, ComponentUnlha32},  {1002, 54, ComponentUnzip32},    {1008, 62, ComponentZip32j},
    {1011, 70, ComponentSfx32gui}, {1015, 78, ComponentZip32},      {1010, 86, ComponentIzip32j},
    {1017, 94, ComponentZcrypt32}, {1003, 102, ComponentCab32},     {1004, 110, ComponentUnrar32},
    {1005, 118, ComponentUnrarDll}, {1012, 126, ComponentRarExe},   {1013, 134, ComponentDefaultSfx},
    {1006, 142, ComponentTar32},   {1007, 150, ComponentUnarj32j},  {1009, 158, ComponentIsh32},
    {1014, 166, ComponentYz1},     {1016, 174, ComponentYzdec},     {1018, 182, ComponentUnace},
    {1086, 190, ComponentUngca32}, {1088, 198, ComponentGcac},      {1087, 206, ComponentNoa},
    {1089, 214, Component777},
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
std::string Describe(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           "x" + std::to_string(rect.bottom - rect.top);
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
    EXPECT_EQ(Describe(client), Describe(UnitsRect(dialog, 0, 0, 107, 229))) << "size in dialog units";
    EXPECT_EQ(DialogCaption(dialog), "バージョン情報");
    LOGFONTA font = {};
    GetObjectA((HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "ＭＳ Ｐゴシック");
    EXPECT_FALSE(GetDlgItem(dialog, IDOK)) << "no buttons";
    EXPECT_EQ(ControlText(dialog, IDC_ABOUT_VERSION), ProgramVersionText);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDC_ABOUT_VERSION), GWL_STYLE) & SS_RIGHT);
    for (const char* text : {"for Windows98/Me/NT/2000", "DLL Version"})
        EXPECT_TRUE(ChildWithText(dialog, text)) << text;
    struct Label {
        const char* text;
        int y, lines;
    } labels[] = {{LabelsAbove, 46, 8}, {LabelsBelow, 110, 14}};
    for (const Label& label : labels) {
        HWND control = ChildWithText(dialog, label.text);
        ASSERT_TRUE(control) << "label at " << label.y;
        RECT rect = ControlRect(dialog, control);
        RECT units = UnitsRect(dialog, 0, label.y, 46, 8 * label.lines);
        EXPECT_EQ(rect.top, units.top) << "label at " << label.y;
        EXPECT_EQ(rect.right - rect.left, units.right - units.left) << "label at " << label.y;
    }
    for (const FieldRow& field : Fields) {
        const char* name = ComponentFileName(field.component);
        HWND control = GetDlgItem(dialog, field.control);
        ASSERT_TRUE(control) << name;
        EXPECT_EQ(Describe(ControlRect(dialog, control)), Describe(UnitsRect(dialog, 71, field.y, 26, 8))) << name;
        std::string expected = field.component % 2 == 0 ? "v" + std::to_string(field.component) : "----";
        EXPECT_EQ(ControlText(dialog, field.control), expected) << name;
    }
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
