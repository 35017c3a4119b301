#pragma once
// Command, control and resource numbers of Pakelo.exe, grouped by menu and dialog.
// The resource compiler reads this file too, so everything outside the guarded
// block at the end is a plain #define.

// ---- Resources -------------------------------------------------------------
#define IDI_PROGRAM 101        // Program and main-window icon.
#define IDM_MAIN_MENU 103      // The menu bar.
#define IDM_CONTEXT_MENUS 122  // The four pop-ups: list rows, tree folder, drop, extract drop-down.
#define IDB_TOOLBAR 130        // Thirteen 16 x 16 toolbar pictures, magenta is transparent.
#define IDI_ARCHIVE_NODE 139   // The archive node of the folder tree.

// ---- Dialog 181, the shared dialog ---------------------------------------------
// Opening progress, the result text and the one-line question; buttons 1 (IDOK)
// and 2 (IDCANCEL) are its two buttons.
#define IDD_SHARED_DIALOG 181
#define IDC_SHARED_PROGRESS 1218  // Progress bar of the opening progress.
#define IDC_SHARED_EDIT 1219      // Result text, or the answer of a question.
#define IDC_SHARED_STATIC 1225    // Line of text under the progress bar.

// ---- Dialog 104, the About box "バージョン情報" --------------------------------------
// No buttons: any command or mouse click closes it. One value field per outside
// component, 8 dialog units apart from y = 46, in this order on screen.
#define IDD_ABOUT_BOX 104
#define IDC_ABOUT_VERSION 1001   // The program's version text.
#define IDC_ABOUT_UNLHA32 1000
#define IDC_ABOUT_UNZIP32 1002
#define IDC_ABOUT_ZIP32J 1008
#define IDC_ABOUT_SFX32GUI 1011
#define IDC_ABOUT_ZIP32 1015
#define IDC_ABOUT_IZIP32J 1010
#define IDC_ABOUT_ZCRYPT32 1017
#define IDC_ABOUT_CAB32 1003
#define IDC_ABOUT_UNRAR32 1004
#define IDC_ABOUT_UNRAR_DLL 1005
#define IDC_ABOUT_RAR_EXE 1012
#define IDC_ABOUT_DEFAULT_SFX 1013
#define IDC_ABOUT_TAR32 1006
#define IDC_ABOUT_UNARJ32J 1007
#define IDC_ABOUT_ISH32 1009
#define IDC_ABOUT_YZ1 1014
#define IDC_ABOUT_YZDEC 1016
#define IDC_ABOUT_UNACE 1018
#define IDC_ABOUT_UNGCA32 1086
#define IDC_ABOUT_GCAC 1088
#define IDC_ABOUT_NOA 1087
#define IDC_ABOUT_777 1089
// The group box "DLL Version" and the component names, one static per row, made
// at run time beside their value fields (label n belongs to field n on screen).
#define IDC_ABOUT_GROUP 1299
#define IDC_ABOUT_LABEL_FIRST 1300

// ---- Dialog 105, the extraction dialog "解凍ですね" ------------------------------
// Buttons 1 (IDOK) "解凍開始" and 2 (IDCANCEL) "やめとく" start and cancel.
#define IDD_EXTRACT_DIALOG 105
#define IDC_EXTRACT_DESTINATION 1003   // Edit box under "解凍先:".
#define IDC_EXTRACT_BROWSE 1004        // "参照"
#define IDC_EXTRACT_TO_DESKTOP 1045    // "ﾃﾞｽｸﾄｯﾌﾟ"
#define IDC_EXTRACT_TO_ARCHIVE 1046    // "書庫と同じ"
#define IDC_EXTRACT_TO_DEFAULT 1047    // "デフォルト"

// ---- Dialog 157, settings page "解凍編" ------------------------------------------
// Embedded in the extraction dialog too; the numbers are per page.
#define IDD_PAGE_EXTRACT 157
#define IDC_AUTO_FOLDER_NONE 1092      // AutoFolderMode 0
#define IDC_AUTO_FOLDER_NAME 1090      // AutoFolderMode 1
#define IDC_AUTO_FOLDER_ANALYSE 1091   // AutoFolderMode 2
#define IDC_OPEN_AFTER_EXTRACT 1093
#define IDC_IGNORE_FOLDERS 1095
#define IDC_QUIT_AFTER_EXTRACT 1199    // Bit 0 of AfterExtractFlags.
#define IDC_PLACE_ASK 1110             // ExtractPlaceMode 0
#define IDC_PLACE_DESKTOP 1096         // ExtractPlaceMode 1
#define IDC_PLACE_ARCHIVE 1097         // ExtractPlaceMode 2
#define IDC_PLACE_DEFAULT 1098         // ExtractPlaceMode 3
#define IDC_DEFAULT_EXTRACT_FOLDER 1139
#define IDC_DEFAULT_EXTRACT_BROWSE 1140

// ---- Dialog 163, the compression dialog "圧縮ですね" ------------------------------
// Buttons 1 (IDOK) "圧縮開始" and 2 (IDCANCEL) "やめとく" start and cancel.
#define IDD_COMPRESS_DIALOG 163
#define IDC_COMPRESS_FOLDER 1122        // Edit box beside "ﾃﾞｨﾚｸﾄﾘ".
#define IDC_COMPRESS_FILE_NAME 1123     // Edit box beside "ﾌｧｲﾙ名".
#define IDC_COMPRESS_BROWSE 1004        // "参照"
#define IDC_COMPRESS_TO_DESKTOP 1045    // "ﾃﾞｽｸﾄｯﾌﾟ"
#define IDC_COMPRESS_TO_SOURCE 1046     // "ﾌｧｲﾙと同じ"
#define IDC_COMPRESS_TO_DEFAULT 1047    // "デフォルト"
#define IDC_COMPRESS_OPTIONS 1188       // ">>オプション"

// ---- Dialog 158, settings page "圧縮編" ------------------------------------------
// Embedded in the compression dialog too. The format buttons in FormatId order
// are the list IDC_FORMAT_LZH ... IDC_FORMAT_777 (not numeric order: GCA 1107,
// NOA 1106).
#define IDD_PAGE_COMPRESS 158
#define IDC_FORMAT_LZH 1097
#define IDC_FORMAT_ZIP 1098
#define IDC_FORMAT_CAB 1099
#define IDC_FORMAT_RAR 1100
#define IDC_FORMAT_TAR 1101
#define IDC_FORMAT_ARJ 1102             // Never created: disabled in the template.
#define IDC_FORMAT_ISH 1103             // Never created: disabled in the template.
#define IDC_FORMAT_YZ1 1104
#define IDC_FORMAT_ACE 1105             // Never created: disabled in the template.
#define IDC_FORMAT_GCA 1107
#define IDC_FORMAT_NOA 1106
#define IDC_FORMAT_777 1110
#define IDC_MAKE_SELF_EXTRACTING 1191
#define IDC_COMPRESS_PLACE_ASK 1144     // CompressPlaceMode 0
#define IDC_COMPRESS_PLACE_DESKTOP 1143 // CompressPlaceMode 1
#define IDC_COMPRESS_PLACE_SOURCE 1108  // CompressPlaceMode 2
#define IDC_COMPRESS_PLACE_DEFAULT 1109 // CompressPlaceMode 3
#define IDC_DEFAULT_COMPRESS_FOLDER 1137
#define IDC_DEFAULT_COMPRESS_BROWSE 1141

// ---- Dialog 161, settings page "動作編１" ----------------------------------------
#define IDD_PAGE_BEHAVIOUR1 161
#define IDC_MULTI_REFUSE 1102           // MultiInstanceMode 0
#define IDC_MULTI_ALLOW 1100            // MultiInstanceMode 1
#define IDC_MULTI_HAND_OVER 1101        // MultiInstanceMode 2
#define IDC_DOUBLE_CLICK_OPEN 1104      // DoubleClickAction 0
#define IDC_DOUBLE_CLICK_EXTRACT 1105   // DoubleClickAction 1
#define IDC_DOUBLE_CLICK_TEST 1106      // DoubleClickAction 2
#define IDC_RESULT_SHOW 1221            // ShowResult 1
#define IDC_RESULT_HIDE 1222            // ShowResult 0
#define IDC_OPEN_PROGRESS_SHOW 1223     // ShowOpenProgress 1
#define IDC_OPEN_PROGRESS_HIDE 1224     // ShowOpenProgress 0

// ---- Dialog 162, settings page "動作編２" ----------------------------------------
#define IDD_PAGE_BEHAVIOUR2 162
#define IDC_DROP_STANDARD 1106          // DropAction 0
#define IDC_DROP_EXTRACT_ALL 1107       // DropAction 1
#define IDC_DROP_COMPRESS_EACH 1108     // DropAction 2
#define IDC_SHELL_WITH_WINDOW 1146      // ShellOpenAction 0
#define IDC_SHELL_WITHOUT_WINDOW 1145   // ShellOpenAction 1
#define IDC_SHELL_EXTRACT_ALL 1109      // ShellOpenAction 2
#define IDC_SHELL_COMPRESS_EACH 1110    // ShellOpenAction 3

// ---- Dialog 164, settings page "カスタマイズ" -------------------------------------
#define IDD_PAGE_CUSTOMISE 164
#define IDC_LIST_BACK_COLOUR 1146
#define IDC_LIST_TEXT_COLOUR 1147
#define IDC_TREE_BACK_COLOUR 1149
#define IDC_TREE_TEXT_COLOUR 1150
#define IDC_SOUND_EVENT 1173            // Which entry of SoundFiles the edit shows.
#define IDC_SOUND_FILE 1174
#define IDC_SOUND_BROWSE 1175
#define IDC_SOUND_PLAY 1176
#define IDC_SOUND_DISABLE 1186          // The opposite of SoundEnabled.

// ---- Dialog 165, settings page "場所" --------------------------------------------
#define IDD_PAGE_PLACES 165
#define IDC_DLL_FOLDER_1 1155           // ExtraDllFolders 0 to 3
#define IDC_DLL_FOLDER_2 1156
#define IDC_DLL_FOLDER_3 1158
#define IDC_DLL_FOLDER_4 1160
#define IDC_DLL_BROWSE_1 1154
#define IDC_DLL_BROWSE_2 1157
#define IDC_DLL_BROWSE_3 1159
#define IDC_DLL_BROWSE_4 1161

// ---- Dialog 176, settings page "キー" --------------------------------------------
#define IDD_PAGE_KEYS 176
#define IDC_KEY_COMMANDS 1216           // The sixteen records of KeyTable.
#define IDC_KEY_CHOICE 1212             // "なし" and the keys of KeyChoiceList.
#define IDC_KEY_CTRL 1213
#define IDC_KEY_SHIFT 1214
#define IDC_KEY_ALT 1215

// ---- Sheet "書庫詳細設定", pages 166 and 171 to 175 --------------------------------
// One page per format with options; the numbers are per page.
#define IDD_DETAIL_LZH 166
#define IDC_LZH_METHOD_LABEL 1127
#define IDC_LZH_METHOD 1181            // LzhMethod: lh0, lh1, lh5, lh6, lh7, lha.
#define IDD_DETAIL_ZIP 171
#define IDC_ZIP_LEVEL_LABEL 1125
#define IDC_ZIP_LEVEL 1044             // ZipLevel 0 to 9.
#define IDC_ZIP_ENCRYPT 1066
#define IDD_DETAIL_CAB 172
#define IDC_CAB_METHOD_GROUP 1129
#define IDC_CAB_MSZIP 1058             // CabMethod 0
#define IDC_CAB_LZX 1059               // CabMethod 1
#define IDC_CAB_STORE 1061             // CabMethod 2
#define IDC_CAB_LEVEL_LABEL 1130
#define IDC_CAB_LZX_LEVEL 1060         // CabLzxLevel 15 to 21.
#define IDC_CAB_MULTI_VOLUME 1184
#define IDC_CAB_VOLUME_SIZE 1185       // CabVolumeSizeKB
#define IDD_DETAIL_RAR 173
#define IDC_RAR_LEVEL_LABEL 1126
#define IDC_RAR_LEVEL 1177             // RarLevel 0 to 5.
#define IDC_RAR_MULTI_VOLUME 1182
#define IDC_RAR_VOLUME_SIZE 1183       // RarVolumeSizeBytes
#define IDC_RAR_PASSWORD 1226
#define IDD_DETAIL_YZ1 174
#define IDC_YZ1_METHOD_GROUP 1133
#define IDC_YZ1_NORMAL 1063            // Yz1Mode 0
#define IDC_YZ1_PASSWORD 1062          // Yz1Mode 1
#define IDC_YZ1_PUBLIC_KEY 1065        // Yz1Mode 2
#define IDD_DETAIL_GCA 175
#define IDC_GCA_METHOD_LABEL 1189
#define IDC_GCA_METHOD 1190            // GcaMethod 0 to 2.
#define IDC_GCA_PASSWORD 1227

// ---- Child windows of the main window ---------------------------------------
#define IDC_LIST_VIEW 100
#define IDC_TREE_VIEW 101
#define IDC_STATUS_BAR 102
#define IDC_TOOLBAR 103
#define IDC_TOOLBAR_LINE 104  // The 1-pixel line under the toolbar.
#define IDC_SPLITTER 105      // The 3-pixel bar between tree and list.

// ---- Menu 103, "システム(&S)" ---------------------------------------------------
#define IDM_OPEN_ARCHIVE 40011
#define IDM_COMPRESS_FILES 40094
#define IDM_COMPRESS_FOLDER 40095
#define IDM_CLOSE_ARCHIVE 40010
#define IDM_START_SETUP 40104
#define IDM_EXIT 40001

// Position of the pop-ups inside "システム(&S)" that start-up fills.
#define SYSTEM_MENU_HISTORY_POSITION 4
#define SYSTEM_MENU_PLUGIN_POSITION 6

// ---- Menu 103, "書庫操作(&E)" ----------------------------------------------------
#define IDM_EXTRACT_ALL 40007
#define IDM_MAKE_SFX 40027
#define IDM_RECOMPRESS 40046
#define IDM_TEST_ARCHIVE 40052

// ---- Menu 103, "表示(&V)" ------------------------------------------------------
#define IDM_SHOW_TREE_VIEW 40092
#define IDM_SHOW_TOOLBAR 40047
#define IDM_FLAT_TOOLBAR 40053
#define IDM_TOOLBAR_TEXT 40100
#define IDM_CUSTOMISE_TOOLBAR 40118
#define IDM_SHOW_STATUS_BAR 40048
#define IDM_ALWAYS_ON_TOP 40058
// "ファイルの表示方法": ListViewMode 1 to 4 are the four commands in order.
#define IDM_VIEW_LARGE_ICONS 40065
#define IDM_VIEW_SMALL_ICONS 40066
#define IDM_VIEW_LIST 40067
#define IDM_VIEW_DETAILS 40068
// "ファイルの整頓": the value of SortCommand is one of these nine.
#define IDM_SORT_NAME 40080
#define IDM_SORT_ORIGINAL_SIZE 40081
#define IDM_SORT_PACKED_SIZE 40082
#define IDM_SORT_RATIO 40083
#define IDM_SORT_METHOD 40084
#define IDM_SORT_DATE 40119
#define IDM_SORT_FOLDER 40085
#define IDM_SORT_TYPE 40079
#define IDM_SORT_STORAGE_ORDER 40078
#define IDM_SORT_REVERSE 40086

// ---- Menu 103, "オプション(&O)" -------------------------------------------------
#define IDM_MAIN_SETTINGS 40097
#define IDM_ARCHIVE_SETTINGS 40036

// ---- Menu 103, "ヘルプ(&H)" ----------------------------------------------------
#define IDM_HELP 40012
#define IDM_ABOUT 40002
#define IDM_HOME_PAGE 40043

// ---- Menu 122, pop-up 0 "右クリックメニュー1" (list rows) ------------------------
#define IDM_OPEN_MEMBERS 40034
#define IDM_EXTRACT_SELECTED 40035  // Also "選択したのだけ解凍する" in pop-up 3.
#define IDM_TRIAL_RUN 40115
#define IDM_DELETE_MEMBERS 40096
#define IDM_SELECT_ALL 40101
#define LIST_MENU_SEND_TO_POSITION 5

// ---- Menu 122, pop-up 1 "右クリックメニュー2" (tree folder) ----------------------
#define IDM_EXTRACT_FOLDER 40102
#define IDM_DELETE_FOLDER 40103  // Always greyed.

// ---- Menu 122, pop-up 2 "ドロップメニュー" ----------------------------------------
#define IDM_DROP_NORMAL 40105
#define IDM_DROP_EXTRACT_ASK 40110
#define IDM_DROP_EXTRACT_DESKTOP 40111
#define IDM_DROP_EXTRACT_BESIDE 40112
#define IDM_DROP_COMPRESS_EACH 40108
#define IDM_DROP_CANCEL 40113

// Positions of the four pop-ups in menu 122.
#define CONTEXT_MENU_LIST 0
#define CONTEXT_MENU_TREE 1
#define CONTEXT_MENU_DROP 2
#define CONTEXT_MENU_EXTRACT_DROPDOWN 3

// ---- Numbered command ranges --------------------------------------------------
#define IDM_PLUGIN_FIRST 200  // 200 to 205: the plug-ins of the plug-in pop-up.
#define IDM_PLUGIN_COUNT 6
#define IDM_PLUGIN_INFO 206
#define IDM_HISTORY_FIRST 210  // 210 to 219: history entries 0 to 9.
#define IDM_HISTORY_COUNT 10
#define IDM_HISTORY_CLEAR 220
#define IDM_SEND_TO_FIRST 240  // 240 + n: "送る" target n.
#define IDM_SEND_TO_COUNT 64

// ---- Window messages between Pakelo's parts -----------------------------------
#define WM_PAKELO_DROP_TARGET 0x8064  // The drop target's notification.
#define WM_PAKELO_DRAG_SOURCE 0x8065  // The drag source's request for the dragged files.

#ifndef RC_INVOKED
static_assert(IDM_PLUGIN_FIRST + IDM_PLUGIN_COUNT <= IDM_PLUGIN_INFO, "plug-in items end before 206");
static_assert(IDM_PLUGIN_INFO < IDM_HISTORY_FIRST, "plug-in range ends before the history");
static_assert(IDM_HISTORY_FIRST + IDM_HISTORY_COUNT <= IDM_HISTORY_CLEAR, "history ends before 220");
static_assert(IDM_HISTORY_CLEAR < IDM_SEND_TO_FIRST, "history range ends before the send-to targets");
static_assert(IDM_SEND_TO_FIRST + IDM_SEND_TO_COUNT <= IDM_EXIT, "send-to targets stay below the menu commands");
#endif
