// Pages "動作編１" and "動作編２" of the main settings sheet: radio groups only,
// each group's value being the position of its checked button.
#include <windows.h>

#include <cstdint>

#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "ui/settings_pages.h"

struct RadioGroup {
    const int* ids;
    int count;
    uint8_t BehaviourSettingsBlock::*field;
};

// The buttons of each group in the order of their values.
static const int MultiInstanceButtons[] = {IDC_MULTI_REFUSE, IDC_MULTI_ALLOW, IDC_MULTI_HAND_OVER};
static const int DoubleClickButtons[] = {IDC_DOUBLE_CLICK_OPEN, IDC_DOUBLE_CLICK_EXTRACT, IDC_DOUBLE_CLICK_TEST};
static const int ShowResultButtons[] = {IDC_RESULT_HIDE, IDC_RESULT_SHOW};
static const int OpenProgressButtons[] = {IDC_OPEN_PROGRESS_HIDE, IDC_OPEN_PROGRESS_SHOW};
static const int DropButtons[] = {IDC_DROP_STANDARD, IDC_DROP_EXTRACT_ALL, IDC_DROP_COMPRESS_EACH};
static const int ShellOpenButtons[] = {IDC_SHELL_WITH_WINDOW, IDC_SHELL_WITHOUT_WINDOW, IDC_SHELL_EXTRACT_ALL,
                                       IDC_SHELL_COMPRESS_EACH};

#define GROUP(ids, field) {ids, (int)(sizeof ids / sizeof ids[0]), &BehaviourSettingsBlock::field}

static const RadioGroup FirstPageGroups[] = {
    GROUP(MultiInstanceButtons, MultiInstanceMode),
    GROUP(DoubleClickButtons, DoubleClickAction),
    GROUP(ShowResultButtons, ShowResult),
    GROUP(OpenProgressButtons, ShowOpenProgress),
};
static const RadioGroup SecondPageGroups[] = {
    GROUP(DropButtons, DropAction),
    GROUP(ShellOpenButtons, ShellOpenAction),
};

#undef GROUP

static void FillGroups(HWND page, const RadioGroup* groups, int count) {
    for (int i = 0; i < count; ++i)
        CheckRadioOfValue(page, groups[i].ids, groups[i].count, Settings.BehaviourSettings.*groups[i].field);
}

// A group without a checked button keeps its field.
static void StoreGroups(HWND page, const RadioGroup* groups, int count) {
    for (int i = 0; i < count; ++i) {
        int value;
        if (CheckedRadioValue(page, groups[i].ids, groups[i].count, &value))
            Settings.BehaviourSettings.*groups[i].field = (uint8_t)value;
    }
}

static void StoreFirstPage(HWND page) { StoreGroups(page, FirstPageGroups, 4); }
static void StoreSecondPage(HWND page) { StoreGroups(page, SecondPageGroups, 2); }

INT_PTR CALLBACK FirstBehaviourPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillGroups(page, FirstPageGroups, 4); return TRUE;
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreFirstPage);
    }
    return FALSE;
}

INT_PTR CALLBACK SecondBehaviourPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillGroups(page, SecondPageGroups, 2); return TRUE;
    case WM_NOTIFY: return StorePageOnApply(page, (const NMHDR*)lParam, StoreSecondPage);
    }
    return FALSE;
}
