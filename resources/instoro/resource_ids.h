#pragma once
// Command, control and resource numbers of Instoro.pkx, grouped by dialog. The
// resource compiler reads this file too, so everything outside the guarded
// block at the end is a plain #define.

// ---- Icons -------------------------------------------------------------------
// The shell counts a file's icons in resource-number order: the setup icon is
// the first (number 0), the extract drop entry's the second ("%s,1") and the
// compress drop entry's the third ("%s,2").
#define IDI_SETUP 101
#define IDI_EXTRACT 102
#define IDI_COMPRESS 103

// ---- The choice dialog "インストロ" ---------------------------------------------
// IDOK (1) installs, IDC_CHOICE_UNINSTALL uninstalls, IDCANCEL (2) quits.
#define IDD_CHOICE 200
#define IDC_CHOICE_ICON 1001
#define IDC_CHOICE_UNINSTALL 1009

// ---- The installer dialog "Pakelo's Installer" ---------------------------------
// IDOK (1) "インストール", IDCANCEL (2) "やめる". The format check boxes and the
// icon buttons beneath them are in FormatId order (LZH ... 777).
#define IDD_INSTALLER 201
#define IDC_FORMAT_CHECK_FIRST 1100
#define IDC_FORMAT_ICON_FIRST 1120
#define IDC_FORMAT_COUNT 12
#define IDC_TICK_ALL_FORMATS 1140
#define IDC_STANDARD_ICONS 1141
// The six entry boxes in the order of EntryFiles (three SendTo, three desktop).
#define IDC_ENTRY_FIRST 1150
#define IDC_ENTRY_COUNT 6
#define IDC_USE_MENU 1160
#define IDC_MENU_GROUP_ARCHIVES 1161
#define IDC_MENU_GROUP_ALL_FILES 1162
// The six menu item boxes in the order of their bits 0x1, 0x2, 0x4, 0x8,
// 0x10000, 0x20000.
#define IDC_MENU_ITEM_FIRST 1170
#define IDC_MENU_ITEM_COUNT 6

// ---- The icon dialog "アイコンの変更" -------------------------------------------
// IDOK (1) "&OK", IDCANCEL (2) "キャンセル".
#define IDD_ICON_CHOICE 202
#define IDC_ICON_FILE 1200
#define IDC_ICON_LIST 1201
#define IDC_ICON_BROWSE 1202

// ---- The option pages of the shell extension's commands ------------------------
// Each page has two groups of the same controls: the drop entries' options
// (first group) and the menus' options (second group). A control's number is
// its group's first number plus its offset below.
#define IDD_EXTRACT_OPTIONS_PAGE 210
#define IDD_COMPRESS_OPTIONS_PAGE 211
#define IDC_OPTIONS_ICON 1300
#define IDC_OPTIONS_NOTE 1301
#define IDC_SENDTO_EXTRACT_GROUP 1310
#define IDC_MENU_EXTRACT_GROUP 1330
#define IDC_SENDTO_COMPRESS_GROUP 1350
#define IDC_MENU_COMPRESS_GROUP 1370
#define IDC_OPTION_GROUP_SIZE 20
// Extract group: three radio buttons "しない", "する", "する(自動解析)"; the two
// boxes; four place radio buttons in place-mode order; the folder; "参照".
#define IDO_FOLDER_MODE 0
#define IDO_OPEN_AFTERWARDS 3
#define IDO_IGNORE_FOLDERS 4
#define IDO_EXTRACT_PLACE 5
#define IDO_EXTRACT_DEFAULT 9
#define IDO_EXTRACT_BROWSE 10
// Compress group: the format list, "自己解凍", four place radio buttons, the
// folder, "参照".
#define IDO_COMPRESS_TYPE 0
#define IDO_MAKE_SFX 1
#define IDO_COMPRESS_PLACE 2
#define IDO_COMPRESS_DEFAULT 6
#define IDO_COMPRESS_BROWSE 7

#ifndef RC_INVOKED
static_assert(IDC_FORMAT_CHECK_FIRST + IDC_FORMAT_COUNT <= IDC_FORMAT_ICON_FIRST, "format ranges overlap");
static_assert(IDC_FORMAT_ICON_FIRST + IDC_FORMAT_COUNT <= IDC_TICK_ALL_FORMATS, "format ranges overlap");
static_assert(IDC_ENTRY_FIRST + IDC_ENTRY_COUNT <= IDC_USE_MENU, "entry range overlaps");
static_assert(IDC_MENU_ITEM_FIRST + IDC_MENU_ITEM_COUNT <= IDC_ICON_FILE, "menu item range overlaps");
static_assert(IDC_ICON_BROWSE < IDC_OPTIONS_ICON, "option page numbers overlap the icon dialog's");
static_assert(IDO_EXTRACT_BROWSE < IDC_OPTION_GROUP_SIZE && IDO_COMPRESS_BROWSE < IDC_OPTION_GROUP_SIZE,
              "a group's controls fit its range");
static_assert(IDC_OPTIONS_NOTE < IDC_SENDTO_EXTRACT_GROUP &&
                  IDC_SENDTO_EXTRACT_GROUP + IDC_OPTION_GROUP_SIZE <= IDC_MENU_EXTRACT_GROUP &&
                  IDC_MENU_EXTRACT_GROUP + IDC_OPTION_GROUP_SIZE <= IDC_SENDTO_COMPRESS_GROUP &&
                  IDC_SENDTO_COMPRESS_GROUP + IDC_OPTION_GROUP_SIZE <= IDC_MENU_COMPRESS_GROUP,
              "option groups overlap");
#endif
