// The toolbar window: buttons from "Pakelo.tob", texts, flat style, tooltips,
// the customise dialog's questions, the extract drop-down, and the saved layout.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "settings/toolbar_layout.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/remote_controls.h"
#include "tests/support/test_paths.h"
#include "ui/toolbar_window.h"

namespace {

std::vector<int> receivedCommands;

LRESULT CALLBACK TestMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (HandleToolbarNotify(window, (NMHDR*)lParam, &result)) return result;
        break;
    }
    case WM_COMMAND:
        receivedCommands.push_back(LOWORD(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A stand-in for the main window: the real menu bar, the toolbar's notifications
// answered as the main window answers them.
struct TestMainWindow {
    HWND window = nullptr;
    TestMainWindow() {
        static bool registered = false;
        HINSTANCE instance = GetModuleHandleA(nullptr);
        if (!registered) {
            INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
            InitCommonControlsEx(&controls);
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = TestMainWindowProc;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = "ToolbarTestMain";
            registered = RegisterClassA(&windowClass) != 0;
        }
        HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAIN_MENU));
        window = CreateWindowA("ToolbarTestMain", "toolbar test", WS_OVERLAPPEDWINDOW, 0, 0, 600,
                               300, nullptr, menu, instance, nullptr);
    }
    ~TestMainWindow() { DestroyWindow(window); }
    HWND Toolbar() const { return GetDlgItem(window, IDC_TOOLBAR); }
};

void SetToolbarSettings(int show, int flat, int text) {
    Settings.ViewSettings.ShowToolbar = (uint8_t)show;
    Settings.ViewSettings.FlatToolbar = (uint8_t)flat;
    Settings.ViewSettings.ToolbarText = (uint8_t)text;
}

std::vector<int> TableCommands() {
    std::vector<int> commands;
    for (const TBBUTTON& button : ToolbarButtonTable) commands.push_back(button.idCommand);
    return commands;
}

std::string ButtonText(HWND toolbar, int command) {
    char text[64] = {};
    LRESULT length = SendMessageA(toolbar, TB_GETBUTTONTEXTA, command, (LPARAM)text);
    return length > 0 ? std::string(text) : std::string();
}

TEST(ToolbarWindow, WithoutPakeloTobAllTwentyEntriesAppear) {
    UseScratchConfigFolder("toolbar_no_file");
    SetToolbarSettings(1, 1, 0);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(toolbar, main.Toolbar()) << "child 103";
    std::vector<int> commands = ToolbarCommands(toolbar);
    EXPECT_EQ(TableCommands(), commands);
    int separators = 0;
    for (int command : commands) separators += command == 0;
    EXPECT_EQ(7, separators);

    LONG style = GetWindowLongA(toolbar, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & TBSTYLE_TOOLTIPS);
    EXPECT_TRUE(style & TBSTYLE_ALTDRAG);
    EXPECT_TRUE(style & CCS_ADJUSTABLE);
    EXPECT_TRUE(style & TBSTYLE_FLAT);
    EXPECT_TRUE(SendMessageA(toolbar, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS);

    HIMAGELIST images = (HIMAGELIST)SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0);
    ASSERT_NE(nullptr, images);
    EXPECT_EQ(13, ImageList_GetImageCount(images));
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(16, width);
    EXPECT_EQ(16, height);

    // Enabled as the table says until an archive is open.
    struct State {
        int command;
        bool enabled;
    };
    const State states[] = {{40011, true}, {40010, false}, {40007, false}, {40027, false}, {40046, false},
                            {40052, false}, {40094, true},  {40095, true},  {40097, true},  {40043, true}};
    for (const State& s : states)
        EXPECT_EQ(s.enabled, SendMessageA(toolbar, TB_ISBUTTONENABLED, s.command, 0) != 0) << s.command;
    TBBUTTONINFOA info = {sizeof info, TBIF_STYLE};
    SendMessageA(toolbar, TB_GETBUTTONINFOA, 40007, (LPARAM)&info);
    EXPECT_TRUE(info.fsStyle & BTNS_DROPDOWN) << "the extract button has the drop-down arrow";
    EXPECT_EQ("", ButtonText(toolbar, 40011)) << "no texts while ToolbarText is 0";
}

TEST(ToolbarWindow, SettingsChooseVisibilityTextsAndFlatStyle) {
    UseScratchConfigFolder("toolbar_settings");
    SetToolbarSettings(0, 0, 1);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    LONG style = GetWindowLongA(toolbar, GWL_STYLE);
    EXPECT_FALSE(style & WS_VISIBLE) << "ShowToolbar 0";
    EXPECT_FALSE(style & TBSTYLE_FLAT) << "FlatToolbar 0";

    struct Label {
        int command;
        const char* text;
    };
    const Label labels[] = {{40011, "開く"},   {40010, "閉じる"}, {40094, "圧縮"},   {40095, "圧縮"},
                            {40007, "解凍"},   {40027, "自己解"}, {40046, "再圧縮"}, {40052, "検査"},
                            {40097, "本体設"}, {40036, "書庫設"}, {40012, "ヘルプ"}, {40002, "情報"},
                            {40043, "作者家"}};
    for (const Label& l : labels) EXPECT_EQ(l.text, ButtonText(toolbar, l.command)) << l.command;

    SetToolbarFlat(main.window, 1);
    EXPECT_TRUE(GetWindowLongA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);
    SetToolbarFlat(main.window, 0);
    EXPECT_FALSE(GetWindowLongA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);
}

TEST(ToolbarWindow, FiveButtonsAreSavedAsSixBytesAndRestoredInThatOrder) {
    std::string folder = UseScratchConfigFolder("toolbar_five");
    SetToolbarSettings(1, 1, 0);
    const std::vector<int> five = {40052, 0, 40011, 40007, 40043};
    {
        TestMainWindow main;
        HWND toolbar = CreateToolbar(main.window);
        ASSERT_NE(nullptr, toolbar);
        // What the customise dialog does: buttons removed, others inserted in a new order.
        while (SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0);
        for (size_t n = 0; n < five.size(); ++n) {
            TBBUTTON button = ToolbarButtonTable[ToolbarPositionOfCommand(five[n])];
            SendMessageA(toolbar, TB_INSERTBUTTONA, n, (LPARAM)&button);
        }
        ASSERT_EQ(five, ToolbarCommands(toolbar));
        SaveToolbarLayout(main.window);
    }
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(folder + "Pakelo.tob", &saved));
    EXPECT_EQ(std::string("\x05\x07\x00\x01\x04\x12", 6), saved);

    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(five, ToolbarCommands(toolbar));
}

TEST(ToolbarWindow, DamagedPakeloTobGivesOnlyTableButtons) {
    std::string folder = UseScratchConfigFolder("toolbar_damaged");
    SetToolbarSettings(1, 1, 0);
    // Count 200 with four positions: 50 and 20 are outside the table, 4 repeats.
    ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.tob", std::string("\xC8\x04\x32\x14\x04\x0F", 6)));
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ((std::vector<int>{40007, 40012}), ToolbarCommands(toolbar));
}

NMTOOLBARA ToolbarNotification(HWND toolbar, UINT code, int item) {
    NMTOOLBARA info = {};
    info.hdr.hwndFrom = toolbar;
    info.hdr.idFrom = IDC_TOOLBAR;
    info.hdr.code = code;
    info.iItem = item;
    return info;
}

TEST(ToolbarWindow, CustomiseQuestionsOfferTheTwentyTableEntries) {
    UseScratchConfigFolder("toolbar_customise");
    SetToolbarSettings(1, 1, 0);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);

    for (UINT code : {(UINT)TBN_QUERYINSERT, (UINT)TBN_QUERYDELETE}) {
        NMTOOLBARA question = ToolbarNotification(toolbar, code, 3);
        EXPECT_EQ(TRUE, SendMessageA(main.window, WM_NOTIFY, IDC_TOOLBAR, (LPARAM)&question)) << code;
    }
    for (int item = 0; item <= 20; ++item) {
        char text[128] = "sentinel";
        NMTOOLBARA question = ToolbarNotification(toolbar, TBN_GETBUTTONINFOA, item);
        question.pszText = text;
        question.cchText = sizeof text;
        LRESULT answer = SendMessageA(main.window, WM_NOTIFY, IDC_TOOLBAR, (LPARAM)&question);
        if (item == 20) {
            EXPECT_EQ(FALSE, answer) << "number 20 ends the list";
            continue;
        }
        EXPECT_EQ(TRUE, answer) << "item " << item;
        EXPECT_EQ(ToolbarButtonTable[item].idCommand, question.tbButton.idCommand) << "item " << item;
        if (item == 1) {
            EXPECT_STREQ("書庫を開く...", text);
        }
        if (item == 4) {
            EXPECT_STREQ("解凍・展開", text);
        }
    }
    // The Unicode form of the question, as a Unicode toolbar asks it.
    WCHAR wideText[64] = {};
    NMTOOLBARW wide = {};
    wide.hdr = {toolbar, IDC_TOOLBAR, (UINT)TBN_GETBUTTONINFOW};
    wide.iItem = 7;
    wide.pszText = wideText;
    wide.cchText = 64;
    EXPECT_EQ(TRUE, SendMessageA(main.window, WM_NOTIFY, IDC_TOOLBAR, (LPARAM)&wide));
    EXPECT_EQ(40052, wide.tbButton.idCommand);
    EXPECT_STREQ(L"検査", wideText);

    // The reset request puts back the twenty entries in table order.
    SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0);
    SendMessageA(toolbar, TB_DELETEBUTTON, 4, 0);
    NMHDR reset = {toolbar, IDC_TOOLBAR, (UINT)TBN_RESET};
    SendMessageA(main.window, WM_NOTIFY, IDC_TOOLBAR, (LPARAM)&reset);
    EXPECT_EQ(TableCommands(), ToolbarCommands(toolbar));
}

TEST(ToolbarWindow, TooltipsAreTheMenuTexts) {
    UseScratchConfigFolder("toolbar_tooltips");
    SetToolbarSettings(1, 1, 0);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    HWND tooltips = (HWND)SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0);
    ASSERT_NE(nullptr, tooltips);
    struct Tip {
        int command;
        const char* text;
    };
    const Tip tips[] = {{40011, "書庫を開く..."}, {40007, "解凍・展開"}, {40027, "自己解凍書庫作成"},
                        {40097, "Pakelo本体の設定..."}, {40043, "作者のHomePageへ"}};
    for (const Tip& t : tips) {
        NMTTDISPINFOA request = {};
        request.hdr = {tooltips, (UINT_PTR)t.command, (UINT)TTN_GETDISPINFOA};
        SendMessageA(main.window, WM_NOTIFY, t.command, (LPARAM)&request);
        ASSERT_NE(nullptr, request.lpszText) << t.command;
        EXPECT_STREQ(t.text, request.lpszText) << t.command;

        NMTTDISPINFOW wide = {};
        wide.hdr = {tooltips, (UINT_PTR)t.command, (UINT)TTN_GETDISPINFOW};
        SendMessageA(main.window, WM_NOTIFY, t.command, (LPARAM)&wide);
        ASSERT_NE(nullptr, wide.lpszText) << t.command;
        char back[128] = {};
        WideCharToMultiByte(CP_ACP, 0, wide.lpszText, -1, back, sizeof back, nullptr, nullptr);
        EXPECT_STREQ(t.text, back) << t.command << " (Unicode request)";
    }
    // The same text reached the way the tooltip asks for it: through the toolbar,
    // which passes the request on to its parent.
    char shown[128] = {};
    TTTOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = toolbar;
    tool.uId = 40052;
    tool.lpszText = shown;
    SendMessageA(tooltips, TTM_GETTEXTA, sizeof shown, (LPARAM)&tool);
    EXPECT_STREQ("検査", shown) << "through the tooltip window";

    // A tooltip that is not the toolbar's is left to others.
    NMTTDISPINFOA foreign = {};
    foreign.hdr = {main.window, 40011, (UINT)TTN_GETDISPINFOA};
    LRESULT result = 0;
    EXPECT_FALSE(HandleToolbarNotify(main.window, &foreign.hdr, &result));
}

// What the drop-down showed: read from inside its menu loop, then closed.
struct ShownMenu {
    std::vector<int> commands;
    RECT place = {};
    HWND tooltips = nullptr;
    bool tipShownOverMenu = true;
};
ShownMenu shownMenu;

void CALLBACK ReadShownMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (!menuWindow) return;
    KillTimer(nullptr, timer);
    shownMenu.tipShownOverMenu = IsWindowVisible(shownMenu.tooltips) != FALSE;
    HMENU menu = (HMENU)SendMessageA(menuWindow, MN_GETHMENU, 0, 0);
    for (int n = 0; menu && n < GetMenuItemCount(menu); ++n) shownMenu.commands.push_back((int)GetMenuItemID(menu, n));
    GetWindowRect(menuWindow, &shownMenu.place);
    EndMenu();
}

TEST(ToolbarWindow, ExtractArrowOpensTheDropDownBelowTheButton) {
    UseScratchConfigFolder("toolbar_drop_down");
    SetToolbarSettings(1, 1, 0);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);
    SendMessageA(toolbar, TB_ENABLEBUTTON, 40007, TRUE);
    RECT button;
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETRECT, 40007, (LPARAM)&button));
    MapWindowPoints(toolbar, HWND_DESKTOP, (POINT*)&button, 2);

    shownMenu = ShownMenu();
    // The button's tip is on show, as when the pointer rested on the button
    // before the click: it must not cover the menu's first item.
    shownMenu.tooltips = (HWND)SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0);
    ASSERT_TRUE(shownMenu.tooltips);
    SetWindowPos(shownMenu.tooltips, HWND_TOPMOST, button.left, button.bottom + 2, 80, 18,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadShownMenu);
    NMTOOLBARA arrow = ToolbarNotification(toolbar, TBN_DROPDOWN, 40007);
    EXPECT_EQ(TBDDRET_DEFAULT, SendMessageA(main.window, WM_NOTIFY, IDC_TOOLBAR, (LPARAM)&arrow));
    KillTimer(nullptr, timer);
    EXPECT_EQ((std::vector<int>{40007, 40035}), shownMenu.commands);
    EXPECT_GE(shownMenu.place.top, button.bottom) << "below the button, not over it";
    EXPECT_EQ(button.left, shownMenu.place.left);
    EXPECT_FALSE(shownMenu.tipShownOverMenu) << "the tooltip is taken down while the menu is open";
}

// The customise dialog, driven through the dialog robot. The control numbers
// are those of Wine's dialog (201 available buttons, 203 toolbar buttons, 204
// remove, 202 reset).
struct CustomiseRun {
    HWND toolbar = nullptr;
    bool driven = false;
    std::vector<int> afterRemove;
    std::vector<int> afterReset;
    int availableBefore = -1, availableAfterRemove = -1;
};
CustomiseRun customise;

void Click(HWND dialog, int control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), (LPARAM)GetDlgItem(dialog, control));
}

int DriveCustomiseDialog(HWND dialog) {
    HWND available = GetDlgItem(dialog, 201), onToolbar = GetDlgItem(dialog, 203);
    customise.availableBefore = (int)SendMessageA(available, LB_GETCOUNT, 0, 0);
    // Remove the third button, "開く".
    SendMessageA(onToolbar, LB_SETCURSEL, 2, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(203, LBN_SELCHANGE), (LPARAM)onToolbar);
    Click(dialog, 204);
    customise.afterRemove = ToolbarCommands(customise.toolbar);
    customise.availableAfterRemove = (int)SendMessageA(available, LB_GETCOUNT, 0, 0);
    Click(dialog, 202);
    customise.afterReset = ToolbarCommands(customise.toolbar);
    customise.driven = true;
    return IDCANCEL;
}

TEST(ToolbarWindow, CustomiseDialogRemovesAButtonAndResets) {
    std::string folder = UseScratchConfigFolder("toolbar_customise_dialog");
    SetToolbarSettings(1, 1, 0);
    // Five buttons at the start, so that the reset is seen to give the table, not
    // the toolbar as it was when the dialog opened.
    ASSERT_TRUE(WriteWholeFile(folder + "Pakelo.tob", std::string("\x05\x07\x00\x01\x04\x12", 6)));
    TestMainWindow main;
    customise = CustomiseRun();
    customise.toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, customise.toolbar);
    {
        DialogRobot robot;
        robot.Handle(DriveCustomiseDialog);
        CustomizeToolbar(main.window);
    }
    ASSERT_TRUE(customise.driven) << "the customise dialog opened";

    EXPECT_EQ((std::vector<int>{40052, 0, 40007, 40043}), customise.afterRemove);
    EXPECT_EQ(customise.availableBefore + 1, customise.availableAfterRemove)
        << "the removed button is offered again";
    EXPECT_EQ(TableCommands(), customise.afterReset);
    EXPECT_EQ(TableCommands(), ToolbarCommands(customise.toolbar));
}

bool MenuChecked(HWND window, int command) {
    return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
bool MenuGreyed(HWND window, int command) {
    return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

TEST(ToolbarWindow, ViewCommandsToggleTheToolbarSettings) {
    UseScratchConfigFolder("toolbar_view_commands");
    SetToolbarSettings(1, 1, 0);
    TestMainWindow main;
    HWND toolbar = CreateToolbar(main.window);
    ASSERT_NE(nullptr, toolbar);

    ToggleFlatToolbar(main.window);
    EXPECT_EQ(0, Settings.ViewSettings.FlatToolbar);
    EXPECT_FALSE(MenuChecked(main.window, IDM_FLAT_TOOLBAR));
    EXPECT_FALSE(GetWindowLongA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);
    ToggleFlatToolbar(main.window);
    EXPECT_EQ(1, Settings.ViewSettings.FlatToolbar);
    EXPECT_TRUE(MenuChecked(main.window, IDM_FLAT_TOOLBAR));
    EXPECT_TRUE(GetWindowLongA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);

    ToggleToolbarShown(main.window);
    EXPECT_EQ(0, Settings.ViewSettings.ShowToolbar);
    EXPECT_FALSE(MenuChecked(main.window, IDM_SHOW_TOOLBAR));
    EXPECT_FALSE(GetWindowLongA(toolbar, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(MenuGreyed(main.window, IDM_FLAT_TOOLBAR)) << "flat style greyed while the toolbar is hidden";
    ToggleToolbarShown(main.window);
    EXPECT_EQ(1, Settings.ViewSettings.ShowToolbar);
    EXPECT_TRUE(MenuChecked(main.window, IDM_SHOW_TOOLBAR));
    EXPECT_TRUE(GetWindowLongA(toolbar, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(MenuGreyed(main.window, IDM_FLAT_TOOLBAR));

    // The labels need a new toolbar: the user is told, and the check mark waits
    // for the next start.
    bool checkedBefore = MenuChecked(main.window, IDM_TOOLBAR_TEXT);
    {
        DialogRobot robot;
        robot.Answer(IDOK, "お詫び", "現在、このオプションは次回起動時から有効となります");
        ToggleToolbarText(main.window);
    }
    EXPECT_EQ(1, Settings.ViewSettings.ToolbarText);
    EXPECT_EQ(checkedBefore, MenuChecked(main.window, IDM_TOOLBAR_TEXT));
    EXPECT_EQ("", ButtonText(toolbar, 40011)) << "no labels before the next start";
}

}  // namespace
