#pragma once
#include <windows.h>

// The pages of the main settings sheet. Each page procedure fills its controls
// from Settings when the page is created and writes them back when it is told
// to store: by the sheet's apply notification (PSN_APPLY), or, when a dialog of
// an operation embeds the page, by the command IDOK that the host sends it.

// Page "解凍編" (template 157): AutoFolderMode, OpenAfterExtract,
// IgnoreFolders, bit 0 of AfterExtractFlags, ExtractPlaceMode and
// DefaultExtractFolder.
INT_PTR CALLBACK ExtractSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Embedding a page in an operation's dialog: the page is created from its
// template as a child of the host at (x, y) in the host's client pixels, or
// lower where the host's own controls reach further down, and shown. Null when
// it cannot be created.
HWND CreateEmbeddedPage(HWND host, int templateId, DLGPROC pageProcedure, int x, int y);
// Grows the host (never shrinks it) so that every control of the embedded
// page can be reached.
void FitHostToEmbeddedPage(HWND host, HWND page);
// The page stores exactly as on the sheet's OK and stays (a host that may
// stay open after its OK stores first and destroys the page when it ends).
void StoreEmbeddedPage(HWND page);
// The host's OK: the page stores exactly as on the sheet's OK, then goes.
void StoreAndDestroyEmbeddedPage(HWND page);
// The host's cancel: the page goes and stores nothing.
void DestroyEmbeddedPage(HWND page);

// Radio-button groups: the value of a group is the position of its checked
// button in the list of ids.
void CheckRadioOfValue(HWND page, const int* ids, int count, int value);
// false (and *value untouched) when no button of the group is checked.
bool CheckedRadioValue(HWND page, const int* ids, int count, int* value);

void SetCheckBox(HWND page, int id, bool checked);
bool IsBoxChecked(HWND page, int id);

// A page's answer to the sheet's notifications: on PSN_APPLY it stores with
// `store` and lets the sheet close; other notifications are not handled.
INT_PTR StorePageOnApply(HWND page, const NMHDR* header, void (*store)(HWND page));

// Folder edit boxes with quick buttons and a browse button, on the pages and
// in the dialogs that embed them.
// The focus goes to the edit box with the caret after its last character.
void FocusEditEnd(HWND window, int editId);
// A quick button: the folder goes into the edit box, which takes the focus.
void SetFolderEdit(HWND window, int editId, const char* folder);
void SetFolderEditToDesktop(HWND window, int editId);
// The folder browser starts on the edit box's folder; the chosen folder
// replaces the text. false (text untouched) when the user cancels.
bool BrowseIntoFolderEdit(HWND window, int editId);

// Page "圧縮編" (template 158): CompressFormat, CompressPlaceMode,
// MakeSelfExtracting and DefaultCompressFolder.
INT_PTR CALLBACK CompressSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Page "動作編１" (template 161): MultiInstanceMode, DoubleClickAction,
// ShowResult and ShowOpenProgress.
INT_PTR CALLBACK FirstBehaviourPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Page "動作編２" (template 162): DropAction and ShellOpenAction.
INT_PTR CALLBACK SecondBehaviourPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Page "カスタマイズ" (template 164): the four view colours and the event
// sounds. Sound paths change at once; SoundEnabled only on OK; Cancel puts the
// colours back from the views.
INT_PTR CALLBACK CustomiseSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Page "場所" (template 165): the four ExtraDllFolders.
INT_PTR CALLBACK PlacesSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Page "キー" (template 176): rebinds the records of KeyTable at once.
INT_PTR CALLBACK KeySettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The client-pixel rectangle of colour swatch 0 to 3 on the page "カスタマイズ"
// (list background, list text, tree background, tree text).
RECT ColourSwatchRect(int swatch);
