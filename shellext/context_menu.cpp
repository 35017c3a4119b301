#include "shellext/context_menu.h"

#include <shlobj.h>

#include "common/path_utils.h"
#include "common/text.h"
#include "setup/associations.h"
#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/registry_tools.h"
#include "setup/shellty_options.h"
#include "shellext/command_builder.h"
#include "shellext/selection_files.h"

uint8_t SelectionKind;
int32_t MenuActionMap[MenuActionCapacity];
int32_t MenuActionCount;

namespace {

const int32_t Separator = -1;

// The help texts by selection kind, class and action.
struct HelpText {
    uint8_t selectionKind;
    uint8_t activeClass;
    int32_t action;
    const char* text;
};
const HelpText HelpTexts[] = {
    {1, 1, ActionMain, "Pakeloでファイルを解凍します"},
    {1, 1, ActionTest, "Pakeloでファイルを検査します"},
    {1, 1, ActionRecompress, "Pakeloでファイルを再圧縮します"},
    {1, 2, ActionMain, "ここにPakeloでファイルを解凍します"},
    {2, 1, ActionMain, "Pakeloでファイルを圧縮します"},
    {2, 2, ActionMain, "ここにPakeloでファイルを圧縮します"},
};

// One item of a menu to build: its text (null for a separator) and action.
struct MenuItem {
    const char* text;
    int32_t action;
};

// Any class but the first is the right-drag menu's.
uint8_t MenuClass(uint8_t activeClass) { return activeClass == 1 ? 1 : 2; }

// The items for the selection and the flag word; none when the item that
// carries the menu is not enabled.
int ChooseItems(uint8_t selectionKind, uint8_t menuClass, uint32_t mode, MenuItem* items) {
    int count = 0;
    if (selectionKind == 1 && menuClass == 1) {
        if (!(mode & MenuExtractBit)) return 0;
        items[count++] = {nullptr, Separator};
        items[count++] = {"Pakeloで解凍", ActionMain};
        if (mode & MenuTestBit) items[count++] = {"Pakeloで検査", ActionTest};
        if (mode & MenuRecompressBit) items[count++] = {"Pakeloで再圧縮", ActionRecompress};
        items[count++] = {nullptr, Separator};
    } else if (selectionKind == 1) {
        if (!(mode & DragExtractBit)) return 0;
        items[count++] = {"ここにPakeloで解凍", ActionMain};
        items[count++] = {nullptr, Separator};
    } else if (menuClass == 1) {
        if (!(mode & MenuCompressBit)) return 0;
        items[count++] = {nullptr, Separator};
        items[count++] = {"Pakeloで圧縮", ActionMain};
        items[count++] = {nullptr, Separator};
    } else {
        if (!(mode & DragCompressBit)) return 0;
        items[count++] = {"ここにPakeloで圧縮", ActionMain};
        items[count++] = {nullptr, Separator};
    }
    return count;
}

}  // namespace

UINT AddShelltyMenuItems(IDataObject* dataObject, uint8_t activeClass, HMENU menu, UINT position, UINT firstId,
                         UINT lastId, UINT flags) {
    // Only the default item is wanted (a double click) or no verbs at all:
    // none of these items is a default.
    const UINT lowBits = flags & 0xF;
    if (lowBits != 0 && !(lowBits & (CMF_VERBSONLY | CMF_EXPLORE))) return 0;
    uint32_t mode = ReadShelltyMode();
    char first[MAX_PATH];
    if (!ReadFirstSelectedFile(dataObject, first, sizeof first)) return 0;
    const char* dot = FindSingleByteChar(first, '.', 1);
    uint8_t selectionKind = dot && IsAssociated(dot) ? 1 : 2;

    MenuItem items[MenuActionCapacity];
    int count = ChooseItems(selectionKind, MenuClass(activeClass), mode, items);
    // The shell leaves the identifiers firstId to lastId to this handler; items
    // beyond them would collide with another handler's.
    if (count == 0 || lastId < firstId || lastId - firstId < (UINT)(count - 1)) return 0;
    SelectionKind = selectionKind;
    MenuActionCount = 0;
    for (int i = 0; i < count; i++) {
        if (items[i].text) InsertMenuA(menu, position + i, MF_BYPOSITION | MF_STRING, firstId + i, items[i].text);
        else InsertMenuA(menu, position + i, MF_BYPOSITION | MF_SEPARATOR, firstId + i, nullptr);
        MenuActionMap[i] = items[i].action;
    }
    MenuActionCount = count;
    return (UINT)count;
}

HRESULT DescribeShelltyCommand(uint8_t activeClass, UINT_PTR command, UINT type, char* text, UINT capacity) {
    if (type != GCS_HELPTEXTA || command >= (UINT_PTR)MenuActionCount || MenuActionMap[command] == Separator)
        return S_OK;
    for (const HelpText& help : HelpTexts) {
        if (help.selectionKind == SelectionKind && help.activeClass == MenuClass(activeClass) &&
            help.action == MenuActionMap[command]) {
            if (text && capacity > 0) CopyText(text, capacity, help.text);
            break;
        }
    }
    return S_OK;
}

HRESULT InvokeShelltyCommand(IDataObject* dataObject, uint8_t activeClass, const char* targetFolder,
                             const char* verb) {
    // A verb given as a string has a pointer in place of the offset.
    if (((UINT_PTR)verb >> 16) != 0) return E_INVALIDARG;
    UINT offset = LOWORD((UINT_PTR)verb);
    if (offset >= (UINT)MenuActionCount || MenuActionMap[offset] == Separator) return E_INVALIDARG;
    // The context menu takes its destination from the menus' place modes; the
    // right-drag menu always works into the folder the selection was dragged to.
    bool started = LaunchMainProgram(dataObject, SelectionKind, activeClass, MenuActionMap[offset], targetFolder,
                                     &MenuExtractOptions, &MenuCompressOptions);
    return started ? S_OK : E_INVALIDARG;
}
