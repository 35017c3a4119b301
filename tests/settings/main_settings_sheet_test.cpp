// The sheet "Pakelo本体の設定", driven page by page: what its controls show, what
// OK and Cancel leave in Settings and in "Pakelo.cfg", and the changes of the
// sounds and keys that act at once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drivers/component_status.h"
#include "drivers/formats.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/message_pump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/property_sheets.h"
#include "tests/support/test_paths.h"
#include "ui/main_settings_sheet.h"
#include "ui/settings_pages.h"

namespace {

const char SheetCaption[] = "Pakelo本体の設定";
enum PageIndex { ExtractPage, CompressPage, Behaviour1Page, Behaviour2Page, CustomisePage, PlacesPage, KeysPage };

// The script works on the sheet once it is complete; then `button` closes it.
void ScriptSheet(DialogRobot& robot, std::function<void(HWND sheet)> script, int button) {
    robot.Handle([script, button](HWND sheet) {
        WhenSheetReady(sheet, [script, button](HWND readySheet) {
            script(readySheet);
            return button;
        });
        return 0;
    });
}

HWND ShowPage(HWND sheet, int index) { return ShowSheetPage(sheet, index); }

void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }

void Notify(HWND page, int id, int code) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(page, id));
}

void SelectItem(HWND page, int id, int item) {
    char className[32] = "";
    GetClassNameA(GetDlgItem(page, id), className, sizeof className);
    bool isList = lstrcmpiA(className, "ListBox") == 0;
    SendDlgItemMessageA(page, id, isList ? LB_SETCURSEL : CB_SETCURSEL, item, 0);
    Notify(page, id, isList ? LBN_SELCHANGE : CBN_SELCHANGE);
}

std::string ControlText(HWND page, int id) {
    char text[600] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

std::string ComboSelectionText(HWND page, int id) {
    LRESULT item = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (item < 0) return "(none)";
    char text[128] = "";
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, item, (LPARAM)text);
    return text;
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// Settings, key table and component presence are program-wide: each test puts
// them back, and works in a configuration folder of its own.
class MainSettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = Settings;
        savedKeys.assign(KeyTable, KeyTable + KeyRecordCount);
        savedComponents = ComponentStatus;
        CopyText(savedConfigFolder, ConfigFolder);
        folder = UseScratchConfigFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        Settings = savedSettings;
        for (int i = 0; i < KeyRecordCount; ++i) KeyTable[i] = savedKeys[i];
        ComponentStatus = savedComponents;
        CopyText(ConfigFolder, savedConfigFolder);
    }

    std::string ConfigBytes() {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(folder + "Pakelo.cfg", &bytes)) << "Pakelo.cfg was not written";
        return bytes;
    }
    // The file as SaveSettings writes the current record.
    std::string ExpectedConfigBytes() {
        std::string saved;
        SaveSettings();
        EXPECT_TRUE(ReadWholeFile(folder + "Pakelo.cfg", &saved));
        DeleteFileA((folder + "Pakelo.cfg").c_str());
        return saved;
    }

    void RunSheet(std::function<void(HWND sheet)> script, int button) {
        DialogRobot robot;
        ScriptSheet(robot, std::move(script), button);
        MainSettingsSheet(nullptr);
    }

    std::string folder;
    SettingsRecord savedSettings;
    std::vector<KeyRecord> savedKeys;
    ComponentStatusRecord savedComponents;
    char savedConfigFolder[MAX_PATH];
};

constexpr size_t BehaviourOffsetInFile = 93;

TEST_F(MainSettingsSheetTest, ShowsSevenTabsOnTheFirstWithOkAndCancelOnly) {
    std::vector<std::string> tabs;
    std::string caption;
    bool applyButton = true, cancelButton = false;
    HWND firstPage = nullptr;
    RunSheet(
        [&](HWND sheet) {
            caption = DialogCaption(sheet);
            applyButton = IsWindowVisible(GetDlgItem(sheet, 0x3021)) != FALSE;  // The sheet's Apply button.
            cancelButton = IsWindowVisible(GetDlgItem(sheet, IDCANCEL)) != FALSE;
            firstPage = PropSheet_GetCurrentPageHwnd(sheet);
            HWND tab = PropSheet_GetTabControl(sheet);
            for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
                char text[64] = "";
                TCITEMA item = {};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(tab, TCM_GETITEMA, i, (LPARAM)&item);
                tabs.push_back(text);
            }
        },
        IDCANCEL);
    EXPECT_EQ(SheetCaption, caption);
    EXPECT_EQ((std::vector<std::string>{"解凍編", "圧縮編", "動作編１", "動作編２", "カスタマイズ", "場所", "キー"}),
              tabs);
    EXPECT_FALSE(applyButton);
    EXPECT_TRUE(cancelButton);
    ASSERT_NE(nullptr, firstPage);
}

struct PageText {
    int page;
    int id;
    const char* text;
};
const PageText PageTexts[] = {
    {Behaviour1Page, IDC_MULTI_REFUSE, "ダメ"},
    {Behaviour1Page, IDC_MULTI_ALLOW, "許可する"},
    {Behaviour1Page, IDC_MULTI_HAND_OVER, "許可しないが起動中ので開く"},
    {Behaviour1Page, IDC_DOUBLE_CLICK_OPEN, "開く"},
    {Behaviour1Page, IDC_DOUBLE_CLICK_EXTRACT, "解凍する"},
    {Behaviour1Page, IDC_DOUBLE_CLICK_TEST, "試験実行"},
    {Behaviour1Page, IDC_RESULT_SHOW, "表示する"},
    {Behaviour1Page, IDC_RESULT_HIDE, "表示しない"},
    {Behaviour1Page, IDC_OPEN_PROGRESS_SHOW, "表示する"},
    {Behaviour1Page, IDC_OPEN_PROGRESS_HIDE, "表示しない"},
    {Behaviour2Page, IDC_DROP_STANDARD, "単体で書庫なら開く・それ以外は単体圧縮"},
    {Behaviour2Page, IDC_DROP_EXTRACT_ALL, "書庫は解凍・その他は何もしない"},
    {Behaviour2Page, IDC_DROP_COMPRESS_EACH, "すべて個別に圧縮します"},
    {Behaviour2Page, IDC_SHELL_WITH_WINDOW, "単体で書庫なら開く・それ以外は単体圧縮"},
    {Behaviour2Page, IDC_SHELL_WITHOUT_WINDOW, "単体で書庫なら解凍・それ以外は単体圧縮"},
    {CustomisePage, IDC_LIST_BACK_COLOUR, "選択"},
    {CustomisePage, IDC_TREE_TEXT_COLOUR, "選択"},
    {CustomisePage, IDC_SOUND_BROWSE, "参照"},
    {CustomisePage, IDC_SOUND_PLAY, "再生"},
    {CustomisePage, IDC_SOUND_DISABLE, "無効化"},
    {PlacesPage, IDC_DLL_BROWSE_1, "参照"},
    {PlacesPage, IDC_DLL_BROWSE_4, "参照"},
    {KeysPage, IDC_KEY_CTRL, "Ctrl"},
    {KeysPage, IDC_KEY_SHIFT, "Shift"},
    {KeysPage, IDC_KEY_ALT, "Alt"},
};

TEST_F(MainSettingsSheetTest, PagesCarryTheirTexts) {
    std::vector<std::string> shown;
    RunSheet(
        [&](HWND sheet) {
            for (const PageText& row : PageTexts) shown.push_back(ControlText(ShowPage(sheet, row.page), row.id));
        },
        IDCANCEL);
    ASSERT_EQ(sizeof PageTexts / sizeof PageTexts[0], shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(PageTexts[i].text, shown[i]) << "page " << PageTexts[i].page << ", control " << PageTexts[i].id;
}

TEST_F(MainSettingsSheetTest, EveryPageFitsItsControlsInItsFont) {
    std::vector<std::string> faults;
    RunSheet(
        [&](HWND sheet) {
            for (int index = ExtractPage; index <= KeysPage; ++index) {
                HWND page = ShowPage(sheet, index);
                for (const std::string& fault : LayoutFaults(page))
                    faults.push_back("page " + std::to_string(index) + ": " + fault);
                SaveWindowPicture(sheet, PictureFolder() + "settings_page_" + std::to_string(index) + ".bmp");
            }
        },
        IDCANCEL);
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
}

TEST_F(MainSettingsSheetTest, CancelRewritesTheFileWithUnchangedValues) {
    CopyText(Settings.SoundFiles[2], "C:\\sounds\\done.wav");
    Settings.BehaviourSettings.DropAction = 2;
    std::string expected = ExpectedConfigBytes();
    RunSheet(
        [&](HWND sheet) {
            Click(ShowPage(sheet, Behaviour2Page), IDC_DROP_STANDARD);
            SetDlgItemTextA(ShowPage(sheet, PlacesPage), IDC_DLL_FOLDER_1, "C:\\libs\\");
        },
        IDCANCEL);
    EXPECT_EQ(expected, ConfigBytes());
}

// A click on the control, then OK, stores the value into the field of the
// behaviour block; Cancel stores nothing.
struct RadioCase {
    const char* name;
    int page;
    int id;
    size_t offset;  // In BehaviourSettingsBlock.
    uint8_t before;
    uint8_t after;
};
const RadioCase RadioCases[] = {
    {"extract page: AutoFolderMode", ExtractPage, IDC_AUTO_FOLDER_ANALYSE,
     offsetof(BehaviourSettingsBlock, AutoFolderMode), 0, 2},
    {"compress page: CompressPlaceMode", CompressPage, IDC_COMPRESS_PLACE_DESKTOP,
     offsetof(BehaviourSettingsBlock, CompressPlaceMode), 3, 1},
    {"MultiInstanceMode refused", Behaviour1Page, IDC_MULTI_REFUSE, offsetof(BehaviourSettingsBlock, MultiInstanceMode),
     1, 0},
    {"MultiInstanceMode handed over", Behaviour1Page, IDC_MULTI_HAND_OVER,
     offsetof(BehaviourSettingsBlock, MultiInstanceMode), 1, 2},
    {"DoubleClickAction extract", Behaviour1Page, IDC_DOUBLE_CLICK_EXTRACT,
     offsetof(BehaviourSettingsBlock, DoubleClickAction), 0, 1},
    {"DoubleClickAction test", Behaviour1Page, IDC_DOUBLE_CLICK_TEST,
     offsetof(BehaviourSettingsBlock, DoubleClickAction), 0, 2},
    {"ShowResult shown", Behaviour1Page, IDC_RESULT_SHOW, offsetof(BehaviourSettingsBlock, ShowResult), 0, 1},
    {"ShowResult hidden", Behaviour1Page, IDC_RESULT_HIDE, offsetof(BehaviourSettingsBlock, ShowResult), 1, 0},
    {"ShowOpenProgress shown", Behaviour1Page, IDC_OPEN_PROGRESS_SHOW,
     offsetof(BehaviourSettingsBlock, ShowOpenProgress), 0, 1},
    {"ShowOpenProgress hidden", Behaviour1Page, IDC_OPEN_PROGRESS_HIDE,
     offsetof(BehaviourSettingsBlock, ShowOpenProgress), 1, 0},
    {"DropAction extract all", Behaviour2Page, IDC_DROP_EXTRACT_ALL, offsetof(BehaviourSettingsBlock, DropAction), 0,
     1},
    {"DropAction compress each", Behaviour2Page, IDC_DROP_COMPRESS_EACH, offsetof(BehaviourSettingsBlock, DropAction),
     0, 2},
    {"DropAction standard", Behaviour2Page, IDC_DROP_STANDARD, offsetof(BehaviourSettingsBlock, DropAction), 2, 0},
    {"ShellOpenAction with window", Behaviour2Page, IDC_SHELL_WITH_WINDOW,
     offsetof(BehaviourSettingsBlock, ShellOpenAction), 3, 0},
    {"ShellOpenAction without window", Behaviour2Page, IDC_SHELL_WITHOUT_WINDOW,
     offsetof(BehaviourSettingsBlock, ShellOpenAction), 0, 1},
    {"ShellOpenAction extract all", Behaviour2Page, IDC_SHELL_EXTRACT_ALL,
     offsetof(BehaviourSettingsBlock, ShellOpenAction), 0, 2},
    {"ShellOpenAction compress each", Behaviour2Page, IDC_SHELL_COMPRESS_EACH,
     offsetof(BehaviourSettingsBlock, ShellOpenAction), 0, 3},
};

uint8_t& BehaviourByte(size_t offset) { return ((uint8_t*)&Settings.BehaviourSettings)[offset]; }

TEST_F(MainSettingsSheetTest, RadioButtonsStoreTheirValueOnOkOnly) {
    for (const RadioCase& row : RadioCases) {
        for (int button : {IDCANCEL, IDOK}) {
            BehaviourByte(row.offset) = row.before;
            bool checkedBefore = true;
            RunSheet(
                [&](HWND sheet) {
                    HWND page = ShowPage(sheet, row.page);
                    checkedBefore = Checked(page, row.id);
                    Click(page, row.id);
                },
                button);
            uint8_t expected = button == IDOK ? row.after : row.before;
            EXPECT_FALSE(checkedBefore) << row.name << ": the page shows the old value";
            EXPECT_EQ(expected, BehaviourByte(row.offset)) << row.name << (button == IDOK ? ", OK" : ", Cancel");
            std::string file = ConfigBytes();
            ASSERT_GT(file.size(), BehaviourOffsetInFile + row.offset) << row.name;
            EXPECT_EQ(expected, (uint8_t)file[BehaviourOffsetInFile + row.offset]) << row.name << " in Pakelo.cfg";
        }
    }
}

TEST_F(MainSettingsSheetTest, AGroupWithoutACheckedButtonKeepsItsValue) {
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.MultiInstanceMode = 7;
    behaviour.ShellOpenAction = 9;
    behaviour.DoubleClickAction = 1;
    RunSheet(
        [&](HWND sheet) {
            ShowPage(sheet, Behaviour1Page);
            ShowPage(sheet, Behaviour2Page);
        },
        IDOK);
    EXPECT_EQ(7, behaviour.MultiInstanceMode);
    EXPECT_EQ(9, behaviour.ShellOpenAction);
    EXPECT_EQ(1, behaviour.DoubleClickAction);
}

TEST_F(MainSettingsSheetTest, SelfExtractingBoxGreyedForRarWithoutItsModuleStoresZero) {
    for (int id = 0; id < ComponentCount; ++id) MarkComponentAbsent((ComponentId)id);
    MarkComponentPresent(ComponentUnlha32, "");
    MarkComponentPresent(ComponentRarExe, "");
    Settings.BehaviourSettings.CompressFormat = FormatLzh;
    Settings.BehaviourSettings.MakeSelfExtracting = 1;
    bool enabledBefore = false, enabledAfter = true, checkedAfter = false;
    RunSheet(
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, CompressPage);
            enabledBefore = Enabled(page, IDC_MAKE_SELF_EXTRACTING);
            Click(page, IDC_FORMAT_RAR);
            enabledAfter = Enabled(page, IDC_MAKE_SELF_EXTRACTING);
            checkedAfter = Checked(page, IDC_MAKE_SELF_EXTRACTING);
        },
        IDOK);
    EXPECT_TRUE(enabledBefore) << "LZH makes self-extracting archives";
    EXPECT_FALSE(enabledAfter) << "RAR without Default.sfx does not";
    EXPECT_TRUE(checkedAfter) << "greying keeps the tick";
    EXPECT_EQ(3, Settings.BehaviourSettings.CompressFormat);
    EXPECT_EQ(0, Settings.BehaviourSettings.MakeSelfExtracting);
    EXPECT_EQ(0, ConfigBytes()[BehaviourOffsetInFile + offsetof(BehaviourSettingsBlock, MakeSelfExtracting)]);
}

TEST_F(MainSettingsSheetTest, PlacesPageStoresTheFourFoldersOnOk) {
    const char* folders[ExtraDllFolderCount] = {"C:\\libs\\", "%WINDIR%\\tools", "", "D:\\x"};
    for (int i = 0; i < ExtraDllFolderCount; ++i) CopyText(Settings.ExtraDllFolders[i], "old");
    const int edits[ExtraDllFolderCount] = {IDC_DLL_FOLDER_1, IDC_DLL_FOLDER_2, IDC_DLL_FOLDER_3, IDC_DLL_FOLDER_4};
    std::vector<std::string> shown;
    for (int button : {IDCANCEL, IDOK}) {
        RunSheet(
            [&](HWND sheet) {
                HWND page = ShowPage(sheet, PlacesPage);
                for (int i = 0; i < ExtraDllFolderCount; ++i) {
                    shown.push_back(ControlText(page, edits[i]));
                    SetDlgItemTextA(page, edits[i], folders[i]);
                }
            },
            button);
        for (int i = 0; i < ExtraDllFolderCount; ++i)
            EXPECT_EQ(button == IDOK ? folders[i] : "old", std::string(Settings.ExtraDllFolders[i]))
                << "folder " << i << (button == IDOK ? " after OK" : " after Cancel");
    }
    EXPECT_EQ(std::vector<std::string>(8, "old"), shown);
    std::string file = ConfigBytes();
    EXPECT_NE(std::string::npos, file.find("?C:\\libs\\?%WINDIR%\\tools??D:\\x?")) << "the four folders in the file";
}

TEST_F(MainSettingsSheetTest, SoundPathsActAtOnceButTheDisableBoxOnlyOnOk) {
    CopyText(Settings.SoundFiles[0], "start.wav");
    CopyText(Settings.SoundFiles[3], "packed.wav");
    Settings.BehaviourSettings.SoundEnabled = 1;
    std::string firstShown, fourthShown, eventShown;
    bool disabledBefore = true, playEnabledAfterTick = true;
    RunSheet(
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, CustomisePage);
            eventShown = ComboSelectionText(page, IDC_SOUND_EVENT);
            firstShown = ControlText(page, IDC_SOUND_FILE);
            disabledBefore = Checked(page, IDC_SOUND_DISABLE);
            SelectItem(page, IDC_SOUND_EVENT, 3);
            fourthShown = ControlText(page, IDC_SOUND_FILE);
            SetDlgItemTextA(page, IDC_SOUND_FILE, "C:\\new.wav");
            Click(page, IDC_SOUND_DISABLE);
            playEnabledAfterTick = Enabled(page, IDC_SOUND_PLAY) || Enabled(page, IDC_SOUND_FILE) ||
                                   Enabled(page, IDC_SOUND_EVENT) || Enabled(page, IDC_SOUND_BROWSE);
        },
        IDCANCEL);
    EXPECT_EQ("Pakeloを起動したとき・・・", eventShown);
    EXPECT_EQ("start.wav", firstShown);
    EXPECT_EQ("packed.wav", fourthShown);
    EXPECT_FALSE(disabledBefore);
    EXPECT_FALSE(playEnabledAfterTick) << "ticking the box greys the sound controls";
    EXPECT_STREQ("start.wav", Settings.SoundFiles[0]);
    EXPECT_STREQ("C:\\new.wav", Settings.SoundFiles[3]) << "Cancel keeps the new path";
    EXPECT_EQ(1, Settings.BehaviourSettings.SoundEnabled) << "Cancel keeps SoundEnabled";
    EXPECT_NE(std::string::npos, ConfigBytes().find("?C:\\new.wav?"));

    RunSheet([&](HWND sheet) { Click(ShowPage(sheet, CustomisePage), IDC_SOUND_DISABLE); }, IDOK);
    EXPECT_EQ(0, Settings.BehaviourSettings.SoundEnabled);
    bool disabledShown = false, playEnabled = true;
    RunSheet(
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, CustomisePage);
            disabledShown = Checked(page, IDC_SOUND_DISABLE);
            playEnabled = Enabled(page, IDC_SOUND_PLAY);
            Click(page, IDC_SOUND_DISABLE);
        },
        IDOK);
    EXPECT_TRUE(disabledShown);
    EXPECT_FALSE(playEnabled);
    EXPECT_EQ(1, Settings.BehaviourSettings.SoundEnabled);
}

TEST_F(MainSettingsSheetTest, PlayingAMissingFileSaysSo) {
    DialogRobot robot;
    ScriptSheet(
        robot,
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, CustomisePage);
            SetDlgItemTextA(page, IDC_SOUND_FILE, (folder + "missing.wav").c_str());
            Click(page, IDC_SOUND_PLAY);
        },
        IDCANCEL);
    robot.Answer(IDOK, "報告", "指定されたファイルが見つかりませんでした");
    MainSettingsSheet(nullptr);
    EXPECT_EQ(0u, robot.Pending());
}

// The colour dialog answers with the given colour typed into its red, green
// and blue boxes.
int ChooseColourAnswer(HWND dialog, COLORREF colour) {
    const int redGreenBlue[] = {706, 707, 708};
    const int values[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int i = 0; i < 3; ++i) SetDlgItemInt(dialog, redGreenBlue[i], values[i], FALSE);
    return IDOK;
}

COLORREF SwatchPixel(HWND page, int swatch) {
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    RECT rect = ColourSwatchRect(swatch);
    HDC dc = GetDC(page);
    COLORREF pixel = GetPixel(dc, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ReleaseDC(page, dc);
    return pixel;
}

TEST_F(MainSettingsSheetTest, ColoursChangeOnOkAndComeBackOnCancel) {
    ColourSettingsBlock& colours = Settings.ColourSettings;
    colours = ColourSettingsBlock{0xFFFFFF, 0x000000, 0xEEEEEE, 0x111111, {}};
    const COLORREF picked = RGB(0x20, 0x80, 0xC0);
    for (int button : {IDCANCEL, IDOK}) {
        COLORREF swatchBefore = 0, swatchAfter = 0;
        DialogRobot robot;
        ScriptSheet(
            robot,
            [&](HWND sheet) {
                HWND page = ShowPage(sheet, CustomisePage);
                swatchBefore = SwatchPixel(page, 2);
                Click(page, IDC_TREE_BACK_COLOUR);
                swatchAfter = SwatchPixel(page, 2);
            },
            button);
        robot.Handle([&](HWND dialog) { return ChooseColourAnswer(dialog, picked); });
        MainSettingsSheet(nullptr);
        const char* how = button == IDOK ? "OK" : "Cancel";
        EXPECT_EQ(0xEEEEEEu, swatchBefore) << how;
        EXPECT_EQ(picked, swatchAfter) << how << ": the swatch shows the chosen colour at once";
        EXPECT_EQ(button == IDOK ? picked : 0xEEEEEEu, colours.TreeBackColour) << how;
        EXPECT_EQ(0xFFFFFFu, colours.ListBackColour) << how;
        EXPECT_EQ(0x111111u, colours.TreeTextColour) << how;
        std::string file = ConfigBytes();
        uint32_t stored = 0;
        memcpy(&stored, file.data() + 73 + offsetof(ColourSettingsBlock, TreeBackColour), sizeof stored);
        EXPECT_EQ(colours.TreeBackColour, stored) << how << " in Pakelo.cfg";
    }
}

TEST_F(MainSettingsSheetTest, KeyPageShowsAndRebindsARecordAtOnce) {
    for (int i = 0; i < KeyRecordCount; ++i) KeyTable[i] = DefaultKeyTable[i];
    int helpRecord = -1, openRecord = -1;
    for (int i = 0; i < KeyRecordCount; ++i) {
        if (KeyTable[i].key == VK_F1 && KeyTable[i].flags == KeyFlagVirtual) helpRecord = i;
        if (KeyTable[i].key == 'O') openRecord = i;
    }
    ASSERT_GE(helpRecord, 0);
    ASSERT_GE(openRecord, 0);
    bool enabledBefore = true;
    std::string helpKey, openKey;
    bool helpCtrl = true, openCtrl = false, openShift = true;
    RunSheet(
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, KeysPage);
            enabledBefore = Enabled(page, IDC_KEY_CHOICE) || Enabled(page, IDC_KEY_CTRL);
            SelectItem(page, IDC_KEY_COMMANDS, helpRecord);
            helpKey = ComboSelectionText(page, IDC_KEY_CHOICE);
            helpCtrl = Checked(page, IDC_KEY_CTRL);
            SelectItem(page, IDC_KEY_COMMANDS, openRecord);
            openKey = ComboSelectionText(page, IDC_KEY_CHOICE);
            openCtrl = Checked(page, IDC_KEY_CTRL);
            openShift = Checked(page, IDC_KEY_SHIFT);
            // Rebind it to Shift+Ctrl+F10.
            int f10 = 0;
            while (KeyChoiceList[f10] != VK_F10) ++f10;
            SelectItem(page, IDC_KEY_CHOICE, f10);
            Click(page, IDC_KEY_SHIFT);
        },
        IDCANCEL);
    EXPECT_FALSE(enabledBefore) << "key controls are greyed until a command is chosen";
    EXPECT_EQ("F1", helpKey) << "not F10, F11 or F12";
    EXPECT_FALSE(helpCtrl);
    EXPECT_EQ("O", openKey);
    EXPECT_TRUE(openCtrl);
    EXPECT_FALSE(openShift);
    EXPECT_EQ(VK_F10, KeyTable[openRecord].key) << "Cancel keeps the new key";
    EXPECT_EQ(KeyFlagVirtual | KeyFlagCtrl | KeyFlagShift, KeyTable[openRecord].flags);
    ASSERT_NE(nullptr, KeyAccelerators);
    ACCEL entries[KeyRecordCount];
    int count = CopyAcceleratorTableA(KeyAccelerators, entries, KeyRecordCount);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || (entries[i].key == VK_F10 && entries[i].cmd == KeyTable[openRecord].command &&
                          entries[i].fVirt == (KeyFlagVirtual | KeyFlagCtrl | KeyFlagShift));
    EXPECT_TRUE(found) << "the running accelerator table has the new binding";
}

TEST_F(MainSettingsSheetTest, KeyOfNoneSelectsNashi) {
    for (int i = 0; i < KeyRecordCount; ++i) KeyTable[i] = DefaultKeyTable[i];
    KeyTable[0].key = 0;
    KeyTable[1].key = VK_F13;  // A key the page does not offer.
    std::string none, unknown;
    RunSheet(
        [&](HWND sheet) {
            HWND page = ShowPage(sheet, KeysPage);
            SelectItem(page, IDC_KEY_COMMANDS, 0);
            none = ComboSelectionText(page, IDC_KEY_CHOICE);
            SelectItem(page, IDC_KEY_COMMANDS, 2);
            SelectItem(page, IDC_KEY_COMMANDS, 1);
            unknown = ComboSelectionText(page, IDC_KEY_CHOICE);
        },
        IDCANCEL);
    EXPECT_EQ("なし", none);
    EXPECT_EQ("なし", unknown);
    EXPECT_EQ(VK_F13, KeyTable[1].key) << "showing a record does not change it";
}

TEST(MainSettingsMenuCommand, OpensTheSheetOverTheMainWindow) {
    std::string programFolder = MakeScratchFolder("main_settings_command");
    PakeloSession pakelo;
    ASSERT_EQ(StartupContinues, pakelo.Start(programFolder));
    std::string configFile = programFolder + "config\\Pakelo.cfg";
    DeleteFileA(configFile.c_str());
    // Changed behind the views' back, as a colour chosen on an earlier visit of
    // the sheet would be.
    Settings.ColourSettings.TreeBackColour = 0x123456;
    Settings.ColourSettings.ListTextColour = 0x654321;
    HWND owner = nullptr;
    std::string caption;
    {
        DialogRobot robot;
        ScriptSheet(
            robot,
            [&](HWND sheet) {
                owner = GetWindow(sheet, GW_OWNER);
                caption = DialogCaption(sheet);
                ShowPage(sheet, CustomisePage);
            },
            IDCANCEL);
        SendMessageA(pakelo.window(), WM_COMMAND, IDM_MAIN_SETTINGS, 0);
    }
    EXPECT_EQ(pakelo.window(), owner);
    EXPECT_EQ(SheetCaption, caption);
    EXPECT_EQ(0xFFFFFFu, Settings.ColourSettings.TreeBackColour)
        << "Cancel takes the colours back from the views, which got them at start-up";
    EXPECT_EQ(0x000000u, Settings.ColourSettings.ListTextColour);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(configFile.c_str())) << "the sheet wrote Pakelo.cfg";
    EXPECT_EQ(1, pakelo.Close());
}

}  // namespace
