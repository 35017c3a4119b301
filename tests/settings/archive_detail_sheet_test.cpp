// The sheet "書庫詳細設定": its pages and texts, the defaults of a fresh
// installation, each control's field of ArchiveOptions on OK, the enabling
// rules of the CAB and RAR pages, and that Cancel and unseen pages store nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "drivers/component_status.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/property_sheets.h"
#include "ui/archive_detail_sheet.h"

namespace {

const char SheetCaption[] = "書庫詳細設定";
enum { PageLzh, PageZip, PageCab, PageRar, PageYz1, PageGca, PageCount };


std::string ItemText(HWND page, int id) {
    char text[256] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

std::vector<std::string> ComboItems(HWND page, int id) {
    std::vector<std::string> items;
    int count = (int)SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, i, (LPARAM)text);
        items.push_back(text);
    }
    return items;
}

int ComboSelection(HWND page, int id) { return (int)SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0); }
std::string SelectedText(HWND page, int id) {
    int selected = ComboSelection(page, id);
    if (selected < 0) return "(none)";
    return ComboItems(page, id)[selected];
}

// Chooses an item the way the user does, so that the page hears of it.
void Choose(HWND page, int id, int position) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, position, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)GetDlgItem(page, id));
}
void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }
void Type(HWND page, int id, const char* text) { SetDlgItemTextA(page, id, text); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// Every field, so that a row also catches a control that writes the wrong one.
void ExpectSameOptions(const ArchiveOptionsBlock& actual, const ArchiveOptionsBlock& expected, const char* row) {
    EXPECT_EQ(actual.LzhMethod, expected.LzhMethod) << row;
    EXPECT_EQ(actual.ZipLevel, expected.ZipLevel) << row;
    EXPECT_EQ(actual.ZipEncrypt, expected.ZipEncrypt) << row;
    EXPECT_EQ(actual.CabMethod, expected.CabMethod) << row;
    EXPECT_EQ(actual.CabLzxLevel, expected.CabLzxLevel) << row;
    EXPECT_EQ(actual.CabMultiVolume, expected.CabMultiVolume) << row;
    EXPECT_EQ(actual.CabVolumeSizeKB, expected.CabVolumeSizeKB) << row;
    EXPECT_EQ(actual.RarLevel, expected.RarLevel) << row;
    EXPECT_EQ(actual.RarMultiVolume, expected.RarMultiVolume) << row;
    EXPECT_EQ(actual.RarVolumeSizeBytes, expected.RarVolumeSizeBytes) << row;
    EXPECT_EQ(actual.RarPassword, expected.RarPassword) << row;
    EXPECT_EQ(actual.Yz1Mode, expected.Yz1Mode) << row;
    EXPECT_EQ(actual.GcaMethod, expected.GcaMethod) << row;
    EXPECT_EQ(actual.GcaPassword, expected.GcaPassword) << row;
}

class ArchiveDetail : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = Settings;
        savedComponents = ComponentStatus;
        for (int id = 0; id < ComponentCount; ++id) MarkComponentAbsent((ComponentId)id);
        ArchiveOptionsBlock& options = Settings.ArchiveOptions;
        options = ArchiveOptionsBlock{};
        options.LzhMethod = 2;
        options.ZipLevel = 6;
        options.CabLzxLevel = 17;
        options.CabVolumeSizeKB = 1440;
        options.RarLevel = 3;
        options.RarVolumeSizeBytes = 1000000;
        options.GcaMethod = 1;
    }
    void TearDown() override {
        Settings = savedSettings;
        ComponentStatus = savedComponents;
    }
    // Opens the sheet with `handler` answering it once it is complete; the
    // handler's answer is the button pressed.
    INT_PTR RunSheet(DialogHandler handler) {
        DialogRobot robot;
        std::string caption;
        robot.Handle([&](HWND sheet) {
            WhenSheetReady(sheet, [&](HWND ready) {
                caption = DialogCaption(ready);
                return handler(ready);
            });
            return 0;
        });
        INT_PTR result = ArchiveDetailSheet(nullptr);
        EXPECT_EQ(caption, SheetCaption);
        return result;
    }

    SettingsRecord savedSettings;
    ComponentStatusRecord savedComponents;
};

struct TextRow {
    int page, id;
    const char* text;
};
const TextRow PageTexts[] = {
    {PageLzh, IDC_LZH_METHOD_LABEL, "圧縮形式(標準=lh5)"},
    {PageZip, IDC_ZIP_LEVEL_LABEL, "圧縮レベル(標準=6)"},
    {PageZip, IDC_ZIP_ENCRYPT, "パスワードによる暗号化"},
    {PageCab, IDC_CAB_METHOD_GROUP, "圧縮形式"},
    {PageCab, IDC_CAB_MSZIP, "MSZIP(標準)"},
    {PageCab, IDC_CAB_LZX, "LZX"},
    {PageCab, IDC_CAB_STORE, "無圧縮保管"},
    {PageCab, IDC_CAB_LEVEL_LABEL, "→圧縮レベル(標準=15)"},
    {PageCab, IDC_CAB_MULTI_VOLUME, "書庫をマルチボリュームで作成する"},
    {PageRar, IDC_RAR_LEVEL_LABEL, "圧縮レベル(標準=3)"},
    {PageRar, IDC_RAR_MULTI_VOLUME, "書庫をマルチボリュームで作成する"},
    {PageRar, IDC_RAR_PASSWORD, "パスワード付きで作成する"},
    {PageYz1, IDC_YZ1_METHOD_GROUP, "圧縮形式"},
    {PageYz1, IDC_YZ1_NORMAL, "普通(標準)"},
    {PageYz1, IDC_YZ1_PASSWORD, "パスワード圧縮"},
    {PageYz1, IDC_YZ1_PUBLIC_KEY, "公開鍵方式パスワード圧縮"},
    {PageGca, IDC_GCA_METHOD_LABEL, "圧縮方法(標準=ファイル単位圧縮)"},
    {PageGca, IDC_GCA_PASSWORD, "パスワード付で作成"},
};

struct ComboRow {
    int page, id;
    std::vector<std::string> items;
};
const ComboRow PageCombos[] = {
    {PageLzh, IDC_LZH_METHOD, {"lh0", "lh1", "lh5", "lh6", "lh7", "lha"}},
    {PageZip, IDC_ZIP_LEVEL, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {PageCab, IDC_CAB_LZX_LEVEL, {"15", "16", "17", "18", "19", "20", "21"}},
    {PageRar, IDC_RAR_LEVEL, {"0", "1", "2", "3", "4", "5"}},
    {PageGca, IDC_GCA_METHOD, {"無圧縮", "ファイル単位圧縮", "ファイル連結圧縮(SOLID)"}},
};

TEST_F(ArchiveDetail, SheetHasSixPagesWithTheirTextsAndNoApplyButton) {
    std::vector<std::string> tabs;
    int startPage = -1;
    bool applyShown = true;
    std::vector<std::string> texts;
    const int combos = sizeof PageCombos / sizeof PageCombos[0];
    std::vector<std::vector<std::string>> items(combos);
    INT_PTR result = RunSheet([&](HWND sheet) {
        HWND tab = (HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0);
        startPage = TabCtrl_GetCurSel(tab);
        for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
            char title[64] = "";
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = sizeof title;
            SendMessageA(tab, TCM_GETITEMA, i, (LPARAM)&item);
            tabs.push_back(title);
        }
        HWND apply = GetDlgItem(sheet, 0x3021);
        applyShown = apply && IsWindowVisible(apply);
        for (const TextRow& row : PageTexts) texts.push_back(ItemText(ShowSheetPage(sheet, row.page), row.id));
        for (int i = 0; i < combos; ++i) items[i] = ComboItems(ShowSheetPage(sheet, PageCombos[i].page), PageCombos[i].id);
        return IDCANCEL;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tabs, (std::vector<std::string>{"LZH", "ZIP", "CAB", "RAR", "YZ1", "GCA"}));
    EXPECT_EQ(startPage, 0);
    EXPECT_FALSE(applyShown);
    ASSERT_EQ(texts.size(), sizeof PageTexts / sizeof PageTexts[0]);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], PageTexts[i].text) << "control " << PageTexts[i].id;
    for (int i = 0; i < combos; ++i) EXPECT_EQ(items[i], PageCombos[i].items) << "combo " << PageCombos[i].id;
}

TEST_F(ArchiveDetail, EveryPageFitsItsControlsInItsFont) {
    std::vector<std::string> faults;
    RunSheet([&](HWND sheet) {
        int pages = TabCtrl_GetItemCount((HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        for (int index = 0; index < pages; ++index) {
            HWND page = ShowSheetPage(sheet, index);
            for (const std::string& fault : LayoutFaults(page))
                faults.push_back("page " + std::to_string(index) + ": " + fault);
            SaveWindowPicture(sheet, PictureFolder() + "archive_detail_page_" + std::to_string(index) + ".bmp");
        }
        return IDCANCEL;
    });
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
}

TEST_F(ArchiveDetail, FreshInstallationShowsTheStandardChoices) {
    UseScratchConfigFolder("archive_detail_fresh");
    LoadSettings();  // No Pakelo.cfg: the defaults.
    std::vector<std::string> shown;
    bool levelGreyed = false, normalChecked = false, sizeGreyed = false;
    RunSheet([&](HWND sheet) {
        shown.push_back(SelectedText(ShowSheetPage(sheet, PageLzh), IDC_LZH_METHOD));
        shown.push_back(SelectedText(ShowSheetPage(sheet, PageZip), IDC_ZIP_LEVEL));
        HWND cab = ShowSheetPage(sheet, PageCab);
        shown.push_back(Checked(cab, IDC_CAB_MSZIP) ? "MSZIP" : "not MSZIP");
        shown.push_back(SelectedText(cab, IDC_CAB_LZX_LEVEL));
        levelGreyed = !Enabled(cab, IDC_CAB_LZX_LEVEL);
        sizeGreyed = !Enabled(cab, IDC_CAB_VOLUME_SIZE);
        shown.push_back(SelectedText(ShowSheetPage(sheet, PageRar), IDC_RAR_LEVEL));
        normalChecked = Checked(ShowSheetPage(sheet, PageYz1), IDC_YZ1_NORMAL);
        shown.push_back(SelectedText(ShowSheetPage(sheet, PageGca), IDC_GCA_METHOD));
        return IDCANCEL;
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"lh5", "6", "MSZIP", "15", "3", "ファイル単位圧縮"}));
    EXPECT_TRUE(levelGreyed);
    EXPECT_TRUE(sizeGreyed);
    EXPECT_TRUE(normalChecked);
}

TEST_F(ArchiveDetail, OkStoresEachControlInItsField) {
    struct Row {
        const char* name;
        int page;
        void (*change)(HWND page);
        void (*expect)(ArchiveOptionsBlock& options);
    };
    const Row rows[] = {
        {"LZH lh7", PageLzh, [](HWND p) { Choose(p, IDC_LZH_METHOD, 4); },
         [](ArchiveOptionsBlock& o) { o.LzhMethod = 4; }},
        {"LZH lh0", PageLzh, [](HWND p) { Choose(p, IDC_LZH_METHOD, 0); },
         [](ArchiveOptionsBlock& o) { o.LzhMethod = 0; }},
        {"ZIP level 9 encrypted", PageZip, [](HWND p) { Choose(p, IDC_ZIP_LEVEL, 9); Click(p, IDC_ZIP_ENCRYPT); },
         [](ArchiveOptionsBlock& o) { o.ZipLevel = 9; o.ZipEncrypt = 1; }},
        {"CAB LZX 21 in volumes of 123456789 KB", PageCab,
         [](HWND p) {
             Click(p, IDC_CAB_LZX);
             Choose(p, IDC_CAB_LZX_LEVEL, 6);
             Click(p, IDC_CAB_MULTI_VOLUME);
             Type(p, IDC_CAB_VOLUME_SIZE, "123456789");
         },
         [](ArchiveOptionsBlock& o) { o.CabMethod = 1; o.CabLzxLevel = 21; o.CabMultiVolume = 1; o.CabVolumeSizeKB = 123456789; }},
        {"CAB LZX 21 then back to MSZIP keeps the level", PageCab,
         [](HWND p) { Click(p, IDC_CAB_LZX); Choose(p, IDC_CAB_LZX_LEVEL, 6); Click(p, IDC_CAB_MSZIP); },
         [](ArchiveOptionsBlock&) {}},
        {"CAB stored", PageCab, [](HWND p) { Click(p, IDC_CAB_STORE); },
         [](ArchiveOptionsBlock& o) { o.CabMethod = 2; }},
        {"CAB size read without volumes, leading digits only", PageCab,
         [](HWND p) { Type(p, IDC_CAB_VOLUME_SIZE, "720KB"); },
         [](ArchiveOptionsBlock& o) { o.CabVolumeSizeKB = 720; }},
        {"CAB size of letters is 0", PageCab, [](HWND p) { Type(p, IDC_CAB_VOLUME_SIZE, "abc"); },
         [](ArchiveOptionsBlock& o) { o.CabVolumeSizeKB = 0; }},
        {"RAR level 5 in volumes with a password", PageRar,
         [](HWND p) {
             Choose(p, IDC_RAR_LEVEL, 5);
             Click(p, IDC_RAR_MULTI_VOLUME);
             Type(p, IDC_RAR_VOLUME_SIZE, "65536");
             Click(p, IDC_RAR_PASSWORD);
         },
         [](ArchiveOptionsBlock& o) { o.RarLevel = 5; o.RarMultiVolume = 1; o.RarVolumeSizeBytes = 65536; o.RarPassword = 1; }},
        {"RAR level 0", PageRar, [](HWND p) { Choose(p, IDC_RAR_LEVEL, 0); },
         [](ArchiveOptionsBlock& o) { o.RarLevel = 0; }},
        {"YZ1 password", PageYz1, [](HWND p) { Click(p, IDC_YZ1_PASSWORD); },
         [](ArchiveOptionsBlock& o) { o.Yz1Mode = 1; }},
        {"YZ1 public key", PageYz1, [](HWND p) { Click(p, IDC_YZ1_PUBLIC_KEY); },
         [](ArchiveOptionsBlock& o) { o.Yz1Mode = 2; }},
        {"GCA solid with a password", PageGca, [](HWND p) { Choose(p, IDC_GCA_METHOD, 2); Click(p, IDC_GCA_PASSWORD); },
         [](ArchiveOptionsBlock& o) { o.GcaMethod = 2; o.GcaPassword = 1; }},
        {"GCA stored", PageGca, [](HWND p) { Choose(p, IDC_GCA_METHOD, 0); },
         [](ArchiveOptionsBlock& o) { o.GcaMethod = 0; }},
    };
    MarkComponentPresent(ComponentZip32, "");
    const ArchiveOptionsBlock before = Settings.ArchiveOptions;
    for (const Row& row : rows) {
        Settings.ArchiveOptions = before;
        INT_PTR result = RunSheet([&](HWND sheet) {
            row.change(ShowSheetPage(sheet, row.page));
            return IDOK;
        });
        EXPECT_GT(result, 0) << row.name;
        ArchiveOptionsBlock expected = before;
        row.expect(expected);
        ExpectSameOptions(Settings.ArchiveOptions, expected, row.name);
    }
}

TEST_F(ArchiveDetail, LevelComboAndSizeEditFollowTheirButtons) {
    Settings.ArchiveOptions.CabMethod = 1;
    Settings.ArchiveOptions.RarMultiVolume = 1;
    std::vector<bool> cabLevel, cabSize, rarSize;
    RunSheet([&](HWND sheet) {
        HWND cab = ShowSheetPage(sheet, PageCab);
        cabLevel.push_back(Enabled(cab, IDC_CAB_LZX_LEVEL));
        for (int button : {IDC_CAB_MSZIP, IDC_CAB_LZX, IDC_CAB_STORE}) {
            Click(cab, button);
            cabLevel.push_back(Enabled(cab, IDC_CAB_LZX_LEVEL));
        }
        for (int i = 0; i < 3; ++i) {
            cabSize.push_back(Enabled(cab, IDC_CAB_VOLUME_SIZE));
            if (i < 2) Click(cab, IDC_CAB_MULTI_VOLUME);
        }
        HWND rar = ShowSheetPage(sheet, PageRar);
        rarSize.push_back(Enabled(rar, IDC_RAR_VOLUME_SIZE));
        Click(rar, IDC_RAR_MULTI_VOLUME);
        rarSize.push_back(Enabled(rar, IDC_RAR_VOLUME_SIZE));
        return IDCANCEL;
    });
    EXPECT_EQ(cabLevel, (std::vector<bool>{true, false, true, false})) << "LZX shown, then MSZIP, LZX, stored";
    EXPECT_EQ(cabSize, (std::vector<bool>{false, true, false})) << "unticked, ticked, unticked";
    EXPECT_EQ(rarSize, (std::vector<bool>{true, false})) << "ticked, unticked";
}

// Any method other than MSZIP and LZX shows (and stores) "無圧縮保管".
TEST_F(ArchiveDetail, UnknownCabMethodShowsStored) {
    Settings.ArchiveOptions.CabMethod = 7;
    bool storedChecked = false;
    RunSheet([&](HWND sheet) {
        storedChecked = Checked(ShowSheetPage(sheet, PageCab), IDC_CAB_STORE);
        return IDOK;
    });
    EXPECT_TRUE(storedChecked);
    EXPECT_EQ(Settings.ArchiveOptions.CabMethod, 2);
}

TEST_F(ArchiveDetail, EncryptionBoxIsGreyedWithoutItsLibrariesButKeepsItsState) {
    struct Row {
        const char* name;
        ComponentId present;  // ComponentCount: none.
        uint8_t encrypt;
        bool enabled;
    };
    const Row rows[] = {
        {"no library, on", ComponentCount, 1, false},
        {"no library, off", ComponentCount, 0, false},
        {"Zcrypt32.dll only", ComponentZcrypt32, 1, true},
        {"zip32.dll only", ComponentZip32, 0, true},
    };
    for (const Row& row : rows) {
        for (int id = 0; id < ComponentCount; ++id) MarkComponentAbsent((ComponentId)id);
        if (row.present != ComponentCount) MarkComponentPresent(row.present, "");
        Settings.ArchiveOptions.ZipEncrypt = row.encrypt;
        bool enabled = !row.enabled, checked = !row.encrypt;
        RunSheet([&](HWND sheet) {
            HWND zip = ShowSheetPage(sheet, PageZip);
            enabled = Enabled(zip, IDC_ZIP_ENCRYPT);
            checked = Checked(zip, IDC_ZIP_ENCRYPT);
            return IDOK;
        });
        EXPECT_EQ(enabled, row.enabled) << row.name;
        EXPECT_EQ(checked, row.encrypt != 0) << row.name;
        EXPECT_EQ(Settings.ArchiveOptions.ZipEncrypt, row.encrypt) << row.name;
    }
}

TEST_F(ArchiveDetail, CancelAndUnseenPagesStoreNothing) {
    // A value no page shows: the CAB page, if it stored, would make it 2.
    Settings.ArchiveOptions.CabMethod = 9;
    const ArchiveOptionsBlock before = Settings.ArchiveOptions;
    RunSheet([&](HWND sheet) {
        Choose(ShowSheetPage(sheet, PageLzh), IDC_LZH_METHOD, 5);
        Click(ShowSheetPage(sheet, PageCab), IDC_CAB_LZX);
        Choose(ShowSheetPage(sheet, PageGca), IDC_GCA_METHOD, 2);
        return IDCANCEL;
    });
    ExpectSameOptions(Settings.ArchiveOptions, before, "cancel after changes");

    RunSheet([&](HWND sheet) {
        Choose(ShowSheetPage(sheet, PageLzh), IDC_LZH_METHOD, 5);
        return IDOK;
    });
    ArchiveOptionsBlock expected = before;
    expected.LzhMethod = 5;
    ExpectSameOptions(Settings.ArchiveOptions, expected, "OK with only the LZH page shown");
}

TEST_F(ArchiveDetail, LzhPageListsTheSameItemsEachTime) {
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> items;
        RunSheet([&](HWND sheet) {
            items = ComboItems(ShowSheetPage(sheet, PageLzh), IDC_LZH_METHOD);
            return IDCANCEL;
        });
        EXPECT_EQ(items, (std::vector<std::string>{"lh0", "lh1", "lh5", "lh6", "lh7", "lha"})) << "run " << run;
    }
}

TEST_F(ArchiveDetail, MenuCommandOpensTheSheetWhileBusy) {
    int busyWhileShown = -1;
    DialogRobot robot;
    robot.Handle([&](HWND sheet) {
        WhenSheetReady(sheet, [&](HWND ready) {
            busyWhileShown = BusyState;
            Choose(ShowSheetPage(ready, PageZip), IDC_ZIP_LEVEL, 3);
            return IDOK;
        });
        return 0;
    });
    RunMenuCommand(nullptr, IDM_ARCHIVE_SETTINGS);
    EXPECT_EQ(busyWhileShown, BusyCommand);
    EXPECT_EQ(Settings.ArchiveOptions.ZipLevel, 3);
    EXPECT_EQ(BusyState, 0);
}

}  // namespace
