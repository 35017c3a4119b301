// The setup entry point and its dialogs, answered by the dialog robot.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/text.h"
#include "resources/instoro/resource_ids.h"
#include "setup/icon_dialog.h"
#include "setup/install.h"
#include "setup/installer_dialog.h"
#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/setup_entry.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/layout_check.h"
#include "tests/support/test_paths.h"

static const char ChoiceCaption[] = "インストロ";
static const char InstallerCaption[] = "Pakelo's Installer";

static bool Ticked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
static void Click(HWND dialog, int control) { SendMessageA(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }
static std::string ControlText(HWND dialog, int control) {
    char text[512] = {};
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

// What the installer shows in its boxes, as one line per group.
struct BoxState {
    std::string formats, entries, menuItems, enabledItems;
    bool useMenu;
};
static BoxState ReadBoxes(HWND dialog) {
    BoxState state;
    for (int i = 0; i < FormatCount; i++) state.formats += Ticked(dialog, IDC_FORMAT_CHECK_FIRST + i) ? '1' : '0';
    for (int i = 0; i < EntryFileCount; i++) state.entries += Ticked(dialog, IDC_ENTRY_FIRST + i) ? '1' : '0';
    for (int i = 0; i < MenuItemCount; i++) {
        state.menuItems += Ticked(dialog, IDC_MENU_ITEM_FIRST + i) ? '1' : '0';
        state.enabledItems += IsWindowEnabled(GetDlgItem(dialog, IDC_MENU_ITEM_FIRST + i)) ? '1' : '0';
    }
    state.useMenu = Ticked(dialog, IDC_USE_MENU);
    return state;
}

static std::vector<std::string> InstalledState() {
    std::vector<std::string> lines;
    for (const char* root : {"Pakelo", ".lzh", "Pakelo(lzh)", ".tar", "Pakelo(tar)", "CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}",
                             "PakeloSendToExtract"}) {
        std::vector<std::string> tree = DumpClassesTree(root);
        lines.insert(lines.end(), tree.begin(), tree.end());
    }
    for (const EntryFile& entry : EntryFiles) lines.push_back(std::string(entry.name) + (EntryFileExists(entry) ? " there" : ""));
    return lines;
}

class SetupDialogs : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        for (FormatIcon& icon : FormatIcons) SetStandardIcon(&icon);
    }
    void TearDown() override { RemoveEverythingInstalled(); }
};

TEST_F(SetupDialogs, CancelledStepsGoBackToTheChoice) {
    InstallChoices choices = {};
    choices.formats[0] = true;
    choices.entries[1] = true;
    InstallChosen(choices);
    const std::vector<std::string> installed = InstalledState();

    DialogRobot robot;
    robot.Answer(IDOK, ChoiceCaption);
    robot.Answer(IDCANCEL, InstallerCaption);
    robot.Answer(IDC_CHOICE_UNINSTALL, ChoiceCaption);
    robot.Answer(IDNO, "Final Answer?", "本当にPakeloをアンインストールしてもいいんですね？");
    robot.Handle(
        [](HWND dialog) {
            // Closing the window counts as "終了".
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            return 0;
        },
        ChoiceCaption);
    EXPECT_EQ(RunInstoro(nullptr), IDCANCEL);
    EXPECT_EQ(robot.Seen().size(), 5u);
    EXPECT_EQ(InstalledState(), installed) << "やめる and No change nothing";
}

TEST_F(SetupDialogs, UninstallRemovesEverythingAfterConfirmation) {
    InstallChoices choices = {};
    choices.formats[0] = true;
    choices.entries[4] = true;
    InstallChosen(choices);
    ASSERT_TRUE(IsAssociated(".lzh"));

    DialogRobot robot;
    robot.Answer(IDC_CHOICE_UNINSTALL, ChoiceCaption);
    robot.Answer(IDYES, "Final Answer?");
    robot.Answer(IDOK, "報告", "Pakeloのアンインストールが完了しました");
    RecordedRegsvr32.clear();
    EXPECT_EQ(RunInstoro(nullptr), IDOK);
    EXPECT_FALSE(ClassesKeyExists(".lzh"));
    EXPECT_FALSE(ClassesKeyExists("Pakelo"));
    EXPECT_FALSE(EntryFileExists(EntryFiles[4]));
    EXPECT_EQ(RecordedRegsvr32.size(), 1u);
}

TEST_F(SetupDialogs, InstallerShowsWhatIsInstalled) {
    struct Case {
        const char* name;
        const char* formats;  // FormatId order, associated before the dialog opens.
        bool tazToo;          // TAR counts only with all four extensions.
        const char* entries;
        uint32_t mode;
        BoxState expected;
    };
    const Case cases[] = {
        {"nothing installed", "000000000000", false, "000000", 0,
         {"000000000000", "000000", "000000", "000000", false}},
        {"some of everything", "110010000001", true, "010100", 0x10009,
         {"110010000001", "010100", "100110", "111111", true}},
        {"TAR without .taz", "000010000000", false, "000000", 0x2,
         {"000000000000", "000000", "010000", "111111", true}},
    };
    for (const Case& c : cases) {
        RemoveEverythingInstalled();
        for (int i = 0; i < FormatCount; i++) {
            if (c.formats[i] != '1') continue;
            if (i != 4) AssociateExtension(FormatExtensions[i], i);
            for (int t = 0; i == 4 && t < TarExtensionCount; t++)
                if (t < 3 || c.tazToo) AssociateExtension(TarExtensions[t], 4);
        }
        uint8_t entries = 0;
        for (int i = 0; i < EntryFileCount; i++) {
            if (c.entries[i] != '1') continue;
            char folder[MAX_PATH];
            ASSERT_TRUE(SpecialFolderPath(EntryFiles[i].specialFolder, folder, sizeof folder)) << c.name;
            CreateDropEntry(folder, EntryFiles[i].name);
            entries = 0xFF;
        }
        RegisterShellExtension(c.mode, entries);
        const std::vector<std::string> before = InstalledState();

        DialogRobot robot;
        BoxState shown = {};
        std::vector<std::string> layoutFaults;
        robot.Handle(
            [&](HWND dialog) {
                shown = ReadBoxes(dialog);
                layoutFaults = LayoutFaults(dialog);
                ShowWindow(dialog, SW_SHOW);
                SaveWindowPicture(dialog, PictureFolder() + "installer_dialog.bmp");
                return IDCANCEL;
            },
            InstallerCaption);
        EXPECT_EQ(ShowInstallerDialog(nullptr), IDCANCEL) << c.name;
        EXPECT_TRUE(layoutFaults.empty()) << c.name << ": covered or clipped controls\n" << JoinFaults(layoutFaults);
        EXPECT_EQ(shown.formats, c.expected.formats) << c.name;
        EXPECT_EQ(shown.entries, c.expected.entries) << c.name;
        EXPECT_EQ(shown.menuItems, c.expected.menuItems) << c.name;
        EXPECT_EQ(shown.enabledItems, c.expected.enabledItems) << c.name;
        EXPECT_EQ(shown.useMenu, c.expected.useMenu) << c.name;
        EXPECT_EQ(InstalledState(), before) << c.name << ": やめる writes nothing";
    }
}

TEST_F(SetupDialogs, InstallWritesWhatIsTicked) {
    DialogRobot robot;
    robot.Answer(IDOK, ChoiceCaption);
    BoxState toggled = {};
    robot.Handle(
        [&](HWND dialog) {
            Click(dialog, IDC_FORMAT_CHECK_FIRST + 4);  // TAR.
            Click(dialog, IDC_ENTRY_FIRST + 1);         // The SendTo extract entry.
            // Items ticked while "利用する" is off count for nothing; toggling it
            // enables them and keeps their ticks.
            Click(dialog, IDC_USE_MENU);
            Click(dialog, IDC_MENU_ITEM_FIRST + 0);
            Click(dialog, IDC_MENU_ITEM_FIRST + 5);
            Click(dialog, IDC_USE_MENU);
            toggled = ReadBoxes(dialog);
            return IDOK;
        },
        InstallerCaption);
    robot.Answer(IDOK, "報告", "Pakeloのインストールが完了しました");
    EXPECT_EQ(RunInstoro(nullptr), IDOK);
    EXPECT_EQ(toggled.menuItems, "100001");
    EXPECT_EQ(toggled.enabledItems, "000000");
    for (const char* extension : TarExtensions) EXPECT_EQ(ClassesText(extension), "Pakelo(tar)") << extension;
    EXPECT_FALSE(ClassesKeyExists(".lzh"));
    EXPECT_TRUE(EntryFileExists(EntryFiles[1]));
    EXPECT_FALSE(EntryFileExists(EntryFiles[2]));
    EXPECT_EQ(DumpClassesTree("Pakelo")[1], "Pakelo|ShelltyMode=bin:00000000");
    EXPECT_TRUE(ClassesKeyExists("PakeloSendToExtract\\shellex\\DropHandler"));
    EXPECT_FALSE(ClassesKeyExists("PakeloSendToCompress"));
}

TEST_F(SetupDialogs, StandardIconsForEveryFormat) {
    CopyText(FormatIcons[0].iconFile, "C:\\Icons\\other.dll");
    FormatIcons[0].iconNumber = 3;
    AssociateExtension(".lzh", 0);
    ASSERT_EQ(ClassesText("Pakelo(lzh)\\DefaultIcon"), "C:\\Icons\\other.dll,3");

    DialogRobot robot;
    robot.Handle(
        [](HWND dialog) {
            Click(dialog, IDC_TICK_ALL_FORMATS);
            Click(dialog, IDC_STANDARD_ICONS);
            return IDOK;
        },
        InstallerCaption);
    EXPECT_EQ(ShowInstallerDialog(nullptr), IDOK);
    const std::string standard = std::string(HostFolder) + "Pakelo.exe,1";
    for (const char* extension : FormatExtensions) {
        EXPECT_TRUE(IsAssociated(extension)) << extension;
        EXPECT_EQ(ClassesText(std::string("Pakelo(") + (extension + 1) + ")\\DefaultIcon"), standard) << extension;
    }
}

TEST_F(SetupDialogs, IconDialogListsTheFileIcons) {
    // This test program carries the library's resources, so its three icons.
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string noIcons = MakeScratchFolder("icon_dialog") + "no icons.txt";
    ASSERT_TRUE(WriteWholeFile(noIcons, "text"));
    struct Case {
        const char* name;
        std::string file;
        int choose;      // The item selected before the answer.
        int answer;
        int listed;      // Items in the list.
        bool okEnabled;
        int storedNumber;  // FormatIcons afterwards; -1: unchanged.
    };
    const Case cases[] = {
        {"choose the third icon", program, 2, IDOK, 3, true, 2},
        {"cancel keeps the entry", program, 1, IDCANCEL, 3, true, -1},
        {"a file without icons", noIcons, -1, IDCANCEL, 0, false, -1},
    };
    for (const Case& c : cases) {
        ChosenIconFormat = 9;
        CopyText(FormatIcons[9].iconFile, c.file.c_str());
        FormatIcons[9].iconNumber = 1;
        DialogRobot robot;
        int listed = -1, selected = -2;
        bool okEnabled = false;
        std::string fileShown;
        robot.Handle(
            [&](HWND dialog) {
                HWND list = GetDlgItem(dialog, IDC_ICON_LIST);
                listed = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
                selected = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
                okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
                fileShown = ControlText(dialog, IDC_ICON_FILE);
                if (c.choose >= 0) SendMessageA(list, LB_SETCURSEL, c.choose, 0);
                return c.answer;
            },
            "アイコンの変更");
        EXPECT_EQ(ShowIconDialog(nullptr), c.answer) << c.name;
        EXPECT_EQ(fileShown, c.file) << c.name;
        EXPECT_EQ(listed, c.listed) << c.name;
        EXPECT_EQ(selected, c.listed ? 0 : LB_ERR) << c.name << ": the first icon, not the entry's number";
        EXPECT_EQ(okEnabled, c.okEnabled) << c.name;
        EXPECT_EQ(FormatIcons[9].iconFile, c.file) << c.name;
        EXPECT_EQ(FormatIcons[9].iconNumber, c.storedNumber < 0 ? 1 : c.storedNumber) << c.name;
    }
}
