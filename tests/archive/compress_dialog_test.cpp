// The compression dialog and its embedded page "圧縮編": the proposal split
// into folder and name, the quick buttons, the missing-folder question, the
// extension on start, and the page's component rules.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "archive/compress.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "drivers/component_status.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/property_sheets.h"
#include "tests/support/test_paths.h"

namespace {

const int FormatButtons[DriverCount] = {IDC_FORMAT_LZH, IDC_FORMAT_ZIP, IDC_FORMAT_CAB, IDC_FORMAT_RAR,
                                        IDC_FORMAT_TAR, IDC_FORMAT_ARJ, IDC_FORMAT_ISH, IDC_FORMAT_YZ1,
                                        IDC_FORMAT_ACE, IDC_FORMAT_GCA, IDC_FORMAT_NOA, IDC_FORMAT_777};

std::string ItemText(HWND dialog, int id) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

HWND EmbeddedPage(HWND dialog) { return FindWindowExA(dialog, nullptr, "#32770", nullptr); }

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// Component presence and settings are program-wide: each test puts them back.
class CompressDialog : public ::testing::Test {
protected:
    void SetUp() override {
        savedComponents = ComponentStatus;
        savedSettings = Settings;
        folder = MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Settings.BehaviourSettings.CompressFormat = FormatLzh;
        Settings.BehaviourSettings.CompressPlaceMode = 0;
        Settings.BehaviourSettings.MakeSelfExtracting = 0;
    }
    void TearDown() override {
        ComponentStatus = savedComponents;
        Settings = savedSettings;
    }
    static void SetComponents(const std::vector<ComponentId>& present) {
        for (int id = 0; id < ComponentCount; ++id) MarkComponentAbsent((ComponentId)id);
        for (ComponentId id : present) MarkComponentPresent(id, "");
    }

    ComponentStatusRecord savedComponents;
    SettingsRecord savedSettings;
    std::string folder;
};

TEST_F(CompressDialog, ProposalIsSplitAndTheQuickButtonsFillTheFolder) {
    CopyText(Settings.DefaultCompressFolder, "D:\\packed\\");
    char desktop[MAX_PATH];
    GetSpecialFolderPath(desktop, sizeof desktop, CSIDL_DESKTOP);
    struct Row {
        int button;
        std::string folder;
    };
    const Row rows[] = {
        {IDC_COMPRESS_TO_DESKTOP, desktop},
        {IDC_COMPRESS_TO_DEFAULT, "D:\\packed\\"},
        {IDC_COMPRESS_TO_SOURCE, folder},
    };
    std::string shownFolder, shownName;
    std::vector<std::string> filled;
    std::vector<bool> focusAtEnd;
    RECT pageRect = {}, client = {};
    std::vector<std::string> layoutFaults;
    DialogRobot robot;
    robot.Handle([&](HWND dialog) {
        layoutFaults = LayoutFaults(dialog);
        ShowWindow(dialog, SW_SHOW);
        SaveWindowPicture(dialog, PictureFolder() + "compress_dialog.bmp");
        shownFolder = ItemText(dialog, IDC_COMPRESS_FOLDER);
        shownName = ItemText(dialog, IDC_COMPRESS_FILE_NAME);
        GetWindowRect(EmbeddedPage(dialog), &pageRect);
        MapWindowPoints(nullptr, dialog, (POINT*)&pageRect, 2);
        GetClientRect(dialog, &client);
        for (const Row& row : rows) {
            SendMessageA(GetDlgItem(dialog, row.button), BM_CLICK, 0, 0);
            filled.push_back(ItemText(dialog, IDC_COMPRESS_FOLDER));
            DWORD start = 0, end = 0;
            HWND edit = GetDlgItem(dialog, IDC_COMPRESS_FILE_NAME);
            SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
            focusAtEnd.push_back(GetFocus() == edit && start == 4 && end == 4);
        }
        return IDCANCEL;
    });
    char name[MAX_PATH] = "untouched";
    EXPECT_EQ(RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "untouched") << "cancel returns no name";
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownName, "data");
    EXPECT_EQ(pageRect.left, 0);
    EXPECT_GE(pageRect.top, 104);
    EXPECT_GE(client.bottom, pageRect.bottom) << "the dialog grows to hold the page";
    EXPECT_TRUE(layoutFaults.empty()) << "covered or clipped in the dialog's font:\n" << JoinFaults(layoutFaults);
    ASSERT_EQ(filled.size(), 3u) << robot.Describe();
    for (size_t i = 0; i < filled.size(); ++i) {
        EXPECT_EQ(filled[i], rows[i].folder) << "button " << rows[i].button;
        EXPECT_TRUE(focusAtEnd[i]) << "button " << rows[i].button;
    }
}

TEST_F(CompressDialog, MissingFolderIsMadeOnlyWhenTheUserAgrees) {
    std::string missing = folder + "new\\deep\\";
    int boxes = 0;
    bool stayedOpenWithoutName = false;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        if (GetDlgItem(dialog, 0xFFFF)) {
            // The question: No keeps the dialog open (start is pressed again),
            // Yes makes the folder.
            if (++boxes == 1) {
                PostMessageA(GetWindow(dialog, GW_OWNER), WM_COMMAND, IDOK, 0);
                return IDNO;
            }
            return IDYES;
        }
        SetDlgItemTextA(dialog, IDC_COMPRESS_FOLDER, (folder + "new\\deep").c_str());
        SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        stayedOpenWithoutName = EmbeddedPage(dialog) != nullptr;  // The page goes when the dialog ends.
        SetDlgItemTextA(dialog, IDC_COMPRESS_FILE_NAME, "x");
        return IDOK;
    });
    char name[MAX_PATH] = "";
    EXPECT_EQ(RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name), 1);
    EXPECT_TRUE(stayedOpenWithoutName);
    ASSERT_EQ(robot.Seen().size(), 3u) << robot.Describe();
    for (int i : {1, 2}) {
        EXPECT_EQ(robot.Seen()[i].caption, missing) << i;
        EXPECT_EQ(robot.Seen()[i].text,
                  "指定されたディレクトリは存在しません。\n作成して処理を続けますか？？")
            << i;
    }
    EXPECT_EQ(std::string(name), missing + "x.lzh");
    DWORD attributes = GetFileAttributesA(missing.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// Which format buttons the page enables for the components present (ARJ, ISH
// and ACE never), and when the self-extracting box can be used.
TEST_F(CompressDialog, PageEnablesWhatTheComponentsCanMake) {
    struct Row {
        const char* name;
        std::vector<ComponentId> present;
        std::vector<int> formats;     // Enabled format buttons.
        std::vector<int> sfxFormats;  // Formats whose click enables the box.
    };
    const Row rows[] = {
        {"nothing", {}, {}, {}},
        {"every component",
         {ComponentUnlha32, ComponentZip32j, ComponentSfx32gui, ComponentZip32, ComponentCab32, ComponentRarExe,
          ComponentDefaultSfx, ComponentTar32, ComponentYz1, ComponentYzdec, ComponentGcac, ComponentNoa,
          Component777, ComponentUnarj32j, ComponentIsh32, ComponentUnace},
         {FormatLzh, FormatZip, FormatCab, FormatRar, FormatTar, FormatYz1, FormatGca, FormatNoa, Format777},
         {FormatLzh, FormatZip, FormatCab, FormatRar, FormatYz1}},
        {"Zip32j.dll alone", {ComponentZip32j}, {}, {}},
        {"Zip32j.dll and Izip32j.dll, Sfx32gui.dat", {ComponentZip32j, ComponentIzip32j, ComponentSfx32gui},
         {FormatZip}, {FormatZip}},
        {"Sfx32gui.dat and zip32.dll without Zip32j.dll", {ComponentZip32, ComponentSfx32gui}, {}, {}},
        {"Rar.exe without Default.sfx", {ComponentUnlha32, ComponentRarExe}, {FormatLzh, FormatRar}, {FormatLzh}},
        {"yz1.dll without Yzdec.exe", {ComponentCab32, ComponentYz1}, {FormatCab, FormatYz1}, {FormatCab}},
    };
    for (const Row& row : rows) {
        SetComponents(row.present);
        std::vector<int> enabled, sfx;
        DialogRobot robot;
        robot.Handle([&](HWND dialog) {
            HWND page = EmbeddedPage(dialog);
            for (int format = 0; format < DriverCount; ++format)
                if (Enabled(page, FormatButtons[format])) enabled.push_back(format);
            for (int format = 0; format < DriverCount; ++format) {
                HWND button = GetDlgItem(page, FormatButtons[format]);
                EnableWindow(button, TRUE);
                SendMessageA(button, BM_CLICK, 0, 0);
                if (Enabled(page, IDC_MAKE_SELF_EXTRACTING)) sfx.push_back(format);
            }
            return IDCANCEL;
        });
        char name[MAX_PATH];
        RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name);
        EXPECT_EQ(enabled, row.formats) << row.name;
        EXPECT_EQ(sfx, row.sfxFormats) << row.name;
    }
}

TEST_F(CompressDialog, GreyedSelfExtractingBoxKeepsItsTickButStoresZero) {
    SetComponents({ComponentUnlha32, ComponentRarExe});
    Settings.BehaviourSettings.MakeSelfExtracting = 1;
    bool checkedWhenGreyed = false, greyed = false;
    DialogRobot robot;
    robot.Handle([&](HWND dialog) {
        HWND page = EmbeddedPage(dialog);
        SendMessageA(GetDlgItem(page, IDC_FORMAT_RAR), BM_CLICK, 0, 0);
        greyed = !Enabled(page, IDC_MAKE_SELF_EXTRACTING);
        checkedWhenGreyed = IsDlgButtonChecked(page, IDC_MAKE_SELF_EXTRACTING) == BST_CHECKED;
        return IDOK;
    });
    char name[MAX_PATH];
    EXPECT_EQ(RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name), 1);
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(checkedWhenGreyed);
    EXPECT_EQ(Settings.BehaviourSettings.MakeSelfExtracting, 0);
    EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, FormatRar);
    EXPECT_EQ(std::string(name), folder + "data.rar") << "the extension of the format chosen on the page";
}

TEST_F(CompressDialog, NoFormatChosenChecksNoButtonAndLeavesTheBoxUsable) {
    SetComponents({ComponentUnlha32});
    Settings.BehaviourSettings.CompressFormat = -1;
    int checked = 0;
    bool boxEnabled = false;
    DialogRobot robot;
    robot.Handle([&](HWND dialog) {
        HWND page = EmbeddedPage(dialog);
        for (int id : FormatButtons) checked += IsDlgButtonChecked(page, id) == BST_CHECKED;
        boxEnabled = Enabled(page, IDC_MAKE_SELF_EXTRACTING);
        return IDOK;
    });
    char name[MAX_PATH];
    EXPECT_EQ(RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name), 1);
    EXPECT_EQ(checked, 0);
    EXPECT_TRUE(boxEnabled);
    EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, -1) << "no button checked keeps the value";
}

// ">>オプション" opens the sheet over the dialog; what it stores is in force
// when the dialog goes on (the compression puts it back afterwards).
TEST_F(CompressDialog, OptionsButtonOpensTheDetailSheet) {
    Settings.ArchiveOptions.LzhMethod = 2;
    HWND sheetOwner = nullptr;
    std::string sheetCaption;
    DialogRobot robot;
    robot.AnswerEverything([&](HWND dialog) {
        if (GetDlgItem(dialog, IDC_COMPRESS_OPTIONS)) {
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_COMPRESS_OPTIONS, BN_CLICKED),
                         (LPARAM)GetDlgItem(dialog, IDC_COMPRESS_OPTIONS));
            return 0;
        }
        WhenSheetReady(dialog, [&](HWND sheet) {
            sheetCaption = WindowText(sheet);
            HWND page = ShowSheetPage(sheet, 0);
            SendDlgItemMessageA(page, IDC_LZH_METHOD, CB_SETCURSEL, 4, 0);  // lh7
            sheetOwner = GetWindow(sheet, GW_OWNER);
            // The sheet's OK first, then the compression dialog's cancel.
            PostMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageA(sheetOwner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        });
        return 0;
    });
    char name[MAX_PATH];
    EXPECT_EQ(RunCompressDialog(nullptr, (folder + "data").c_str(), name, sizeof name), 0);
    EXPECT_EQ(robot.Seen().size(), 2u) << robot.Describe();
    EXPECT_EQ(sheetCaption, "書庫詳細設定");
    EXPECT_NE(sheetOwner, nullptr);
    EXPECT_EQ(Settings.ArchiveOptions.LzhMethod, 4);
}

}  // namespace
