#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

// The items the shell extension adds to the context menu (class 1) and to the
// menu after a right-button drag (class 2), their help texts and their commands.

// Bits of "ShelltyMode" (HKEY_CLASSES_ROOT\Pakelo, four bytes little-endian).
const uint32_t MenuExtractBit = 0x1;
const uint32_t DragExtractBit = 0x2;
const uint32_t MenuTestBit = 0x4;
const uint32_t MenuRecompressBit = 0x8;
const uint32_t MenuCompressBit = 0x10000;
const uint32_t DragCompressBit = 0x20000;

// What the last menu built in the process offered: 1 when its first file is an
// associated archive, 2 otherwise.
extern uint8_t SelectionKind;
// What item idCmdFirst + k does: -1 a separator, 0 the main action (extract or
// compress), 1 test, 2 re-compress. MenuActionCount items were added.
const int MenuActionCapacity = 16;
extern int32_t MenuActionMap[MenuActionCapacity];
extern int32_t MenuActionCount;

// Each takes the handler's class: 1 builds the context menu, any other the
// right-drag menu.

// IContextMenu::QueryContextMenu for a handler holding `dataObject`: inserts the
// items at `position` with identifiers from firstId and gives how many
// identifiers it used (0 when it added nothing).
UINT AddShelltyMenuItems(IDataObject* dataObject, uint8_t activeClass, HMENU menu, UINT position, UINT firstId,
                         UINT lastId, UINT flags);
// IContextMenu::GetCommandString: only the ANSI help text is answered.
HRESULT DescribeShelltyCommand(uint8_t activeClass, UINT_PTR command, UINT type, char* text, UINT capacity);
// IContextMenu::InvokeCommand: starts Pakelo for the item `verb` (an offset,
// never a string); E_INVALIDARG when nothing was started.
HRESULT InvokeShelltyCommand(IDataObject* dataObject, uint8_t activeClass, const char* targetFolder,
                             const char* verb);
