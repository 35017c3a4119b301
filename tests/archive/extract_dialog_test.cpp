// The extraction dialog and its embedded page "解凍編", answered by the dialog robot.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstring>

#include "archive/current_archive.h"
#include "archive/extract.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/test_paths.h"
#include "ui/settings_pages.h"

namespace {

const FileTree Tree = {
    {"pkg\\", ""},
    {"pkg\\a.txt", "alpha"},
    {"top.txt", "top"},
};

std::string ControlText(HWND window, int id) {
    char text[600] = "";
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

void Click(HWND window, int id) { SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }

void PressCommand(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The embedded page: the child dialog of the extraction dialog.
HWND EmbeddedPage(HWND dialog) { return FindWindowExA(dialog, nullptr, "#32770", nullptr); }

struct TextRow {
    int id;
    const char* text;
};
const TextRow DialogTexts[] = {
    {IDOK, "解凍開始"},        {IDCANCEL, "やめとく"},           {IDC_EXTRACT_BROWSE, "参照"},
    {IDC_EXTRACT_TO_DESKTOP, "ﾃﾞｽｸﾄｯﾌﾟ"}, {IDC_EXTRACT_TO_ARCHIVE, "書庫と同じ"}, {IDC_EXTRACT_TO_DEFAULT, "デフォルト"},
};
const TextRow PageTexts[] = {
    {IDC_AUTO_FOLDER_NONE, "何もしない"},
    {IDC_AUTO_FOLDER_NAME, "自動フォルダ作成(書庫名)"},
    {IDC_AUTO_FOLDER_ANALYSE, "自動フォルダ作成(解析版)"},
    {IDC_OPEN_AFTER_EXTRACT, "後で解凍先を開く"},
    {IDC_IGNORE_FOLDERS, "ディレクトリ構造を無視"},
    {IDC_QUIT_AFTER_EXTRACT, "解凍したらPakeloを終了"},
    {IDC_PLACE_ASK, "自分で選ぶ"},
    {IDC_PLACE_DESKTOP, "常にデスクトップに解凍"},
    {IDC_PLACE_ARCHIVE, "常に書庫と同じ所に解凍"},
    {IDC_PLACE_DEFAULT, "常にデフォルトの所に解凍"},
    {IDC_DEFAULT_EXTRACT_BROWSE, "参照"},
};

class ExtractDialog : public ExtractSession {
protected:
    void SetUp() override {
        ExtractSession::SetUp();
        Open(MakeLzhArchive(folder, "data.lzh", Tree, {"pkg", "top.txt"}));
        BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
        behaviour.ExtractPlaceMode = 0;
        behaviour.AutoFolderMode = 0;
        behaviour.OpenAfterExtract = 1;
        behaviour.IgnoreFolders = 0;
        behaviour.AfterExtractFlags = 0x80;  // Other bits stay as they are.
        CopyText(Settings.DefaultExtractFolder, (folder + "default\\").c_str());
    }
};

TEST_F(ExtractDialog, TextsQuickButtonsAndStartWithChoicesForThisExtractionOnly) {
    std::string destination = folder + "chosen";
    const BehaviourSettingsBlock before = Settings.BehaviourSettings;
    DialogRobot robot;
    robot.AnswerEverything(
        [&](HWND dialog) {
            EXPECT_EQ(WindowText(dialog), "解凍ですね");
            for (const TextRow& row : DialogTexts) EXPECT_EQ(ControlText(dialog, row.id), row.text) << row.id;
            EXPECT_EQ(ControlText(dialog, IDC_EXTRACT_DESTINATION), CurrentArchive.ArchiveFolder);

            HWND page = EmbeddedPage(dialog);
            // The dialog itself may not be shown yet when it is activated.
            EXPECT_TRUE(page && (GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE));
            if (!page) return IDCANCEL;
            RECT pageRect;
            GetWindowRect(page, &pageRect);
            MapWindowPoints(nullptr, dialog, (POINT*)&pageRect, 2);
            EXPECT_EQ(pageRect.left, 0);
            EXPECT_GE(pageRect.top, 84);
            RECT client;
            GetClientRect(dialog, &client);
            EXPECT_GE(client.bottom, pageRect.bottom) << "the whole page can be reached";
            // Nothing covered or clipped in the font the dialog is shown with;
            // the quick buttons read デフォルト, ﾃﾞｽｸﾄｯﾌﾟ, 書庫と同じ from the left.
            std::vector<std::string> faults = LayoutFaults(dialog);
            EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
            RECT desktopButton, archive, byDefault;
            GetWindowRect(GetDlgItem(dialog, IDC_EXTRACT_TO_DESKTOP), &desktopButton);
            GetWindowRect(GetDlgItem(dialog, IDC_EXTRACT_TO_ARCHIVE), &archive);
            GetWindowRect(GetDlgItem(dialog, IDC_EXTRACT_TO_DEFAULT), &byDefault);
            EXPECT_LT(byDefault.left, desktopButton.left);
            EXPECT_LT(desktopButton.left, archive.left);
            ShowWindow(dialog, SW_SHOW);
            SaveWindowPicture(dialog, PictureFolder() + "extract_dialog.bmp");
            for (const TextRow& row : PageTexts) EXPECT_EQ(ControlText(page, row.id), row.text) << row.id;
            EXPECT_TRUE(Checked(page, IDC_AUTO_FOLDER_NONE));
            EXPECT_TRUE(Checked(page, IDC_OPEN_AFTER_EXTRACT));
            EXPECT_FALSE(Checked(page, IDC_QUIT_AFTER_EXTRACT));
            EXPECT_TRUE(Checked(page, IDC_PLACE_ASK));
            EXPECT_EQ(ControlText(page, IDC_DEFAULT_EXTRACT_FOLDER), Settings.DefaultExtractFolder);

            PressCommand(dialog, IDC_EXTRACT_TO_DEFAULT);
            EXPECT_EQ(ControlText(dialog, IDC_EXTRACT_DESTINATION), Settings.DefaultExtractFolder);
            char desktop[MAX_PATH];
            GetSpecialFolderPath(desktop, sizeof desktop, CSIDL_DESKTOP);
            PressCommand(dialog, IDC_EXTRACT_TO_DESKTOP);
            EXPECT_EQ(ControlText(dialog, IDC_EXTRACT_DESTINATION), desktop);
            PressCommand(dialog, IDC_EXTRACT_TO_ARCHIVE);
            EXPECT_EQ(ControlText(dialog, IDC_EXTRACT_DESTINATION), CurrentArchive.ArchiveFolder);
            HWND edit = GetDlgItem(dialog, IDC_EXTRACT_DESTINATION);
            EXPECT_EQ(GetFocus(), edit);
            DWORD start = 0, end = 0;
            SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
            EXPECT_EQ(start, strlen(CurrentArchive.ArchiveFolder)) << "the caret stands after the last character";
            EXPECT_EQ(end, start);

            SetDlgItemTextA(dialog, IDC_EXTRACT_DESTINATION, destination.c_str());
            Click(page, IDC_AUTO_FOLDER_NAME);
            Click(page, IDC_OPEN_AFTER_EXTRACT);
            Click(page, IDC_QUIT_AFTER_EXTRACT);
            Click(page, IDC_PLACE_DEFAULT);
            SetDlgItemTextA(page, IDC_DEFAULT_EXTRACT_FOLDER, "D:\\elsewhere");
            return IDOK;
        });

    EXPECT_EQ(ExtractMembers(window, "*.*", 1, nullptr), 1);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_TRUE(TreeEquals(destination + "\\data\\", Tree)) << "the page's folder mode counts for this extraction";
    EXPECT_TRUE(OpenedFolders.empty()) << "opening was switched off for this extraction";
    EXPECT_TRUE(CloseRequested()) << "the quit box of the dialog ends the program";

    const BehaviourSettingsBlock& after = Settings.BehaviourSettings;
    EXPECT_EQ(after.AutoFolderMode, before.AutoFolderMode);
    EXPECT_EQ(after.OpenAfterExtract, before.OpenAfterExtract);
    EXPECT_EQ(after.IgnoreFolders, before.IgnoreFolders);
    EXPECT_EQ(after.AfterExtractFlags, 0x80) << "the quit setting itself is unchanged";
    EXPECT_EQ(after.ExtractPlaceMode, 3) << "the place mode chosen in the dialog stays";
    EXPECT_STREQ(Settings.DefaultExtractFolder, "D:\\elsewhere");
}

TEST_F(ExtractDialog, CancelExtractsNothingAndChangesNothing) {
    const SettingsRecord before = Settings;
    std::string destination = folder + "never";
    DialogRobot robot;
    robot.AnswerEverything(
        [&](HWND dialog) {
            HWND page = EmbeddedPage(dialog);
            EXPECT_EQ(WindowText(dialog), "解凍ですね");
            SetDlgItemTextA(dialog, IDC_EXTRACT_DESTINATION, destination.c_str());
            Click(page, IDC_QUIT_AFTER_EXTRACT);
            Click(page, IDC_AUTO_FOLDER_ANALYSE);
            Click(page, IDC_PLACE_DESKTOP);
            SetDlgItemTextA(page, IDC_DEFAULT_EXTRACT_FOLDER, "D:\\elsewhere");
            return IDCANCEL;
        });

    EXPECT_EQ(ExtractMembers(window, "*.*", 1, nullptr), 0);
    EXPECT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(GetFileAttributesA(destination.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(memcmp(&before, &Settings, sizeof before), 0) << "cancel stores nothing";
    EXPECT_TRUE(OpenedFolders.empty());
    EXPECT_FALSE(CloseRequested());
}

// The same page inside a property sheet stores on the sheet's OK.
TEST_F(ExtractDialog, PageStoresOnThePropertySheetsOk) {
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof page;
    page.hInstance = GetModuleHandleA(nullptr);
    page.pszTemplate = MAKEINTRESOURCEA(IDD_PAGE_EXTRACT);
    page.pfnDlgProc = ExtractSettingsPageProc;
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hwndParent = window;
    sheet.pszCaption = "Pakelo本体の設定";
    sheet.nPages = 1;
    sheet.ppsp = &page;

    Settings.BehaviourSettings.AfterExtractFlags = 0x80;
    DialogRobot robot;
    robot.Handle([&](HWND dialog) {
        // The sheet may be activated before it made its first page.
        PropSheet_SetCurSel(dialog, nullptr, 0);
        HWND current = PropSheet_GetCurrentPageHwnd(dialog);
        EXPECT_TRUE(current);
        Click(current, IDC_AUTO_FOLDER_ANALYSE);
        Click(current, IDC_IGNORE_FOLDERS);
        Click(current, IDC_QUIT_AFTER_EXTRACT);
        Click(current, IDC_PLACE_ARCHIVE);
        SetDlgItemTextA(current, IDC_DEFAULT_EXTRACT_FOLDER, "C:\\from the sheet\\");
        return IDOK;
    });
    PropertySheetA(&sheet);

    const BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    EXPECT_EQ(behaviour.AutoFolderMode, 2);
    EXPECT_EQ(behaviour.IgnoreFolders, 1);
    EXPECT_EQ(behaviour.AfterExtractFlags, 0x81) << "only bit 0 is stored";
    EXPECT_EQ(behaviour.ExtractPlaceMode, 2);
    EXPECT_EQ(behaviour.OpenAfterExtract, 1);
    EXPECT_STREQ(Settings.DefaultExtractFolder, "C:\\from the sheet\\");
}

}  // namespace
