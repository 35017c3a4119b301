#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The sixteen keyboard shortcuts, stored in "Pakelo.key" as the 96 bytes of
// KeyTable. Each record has the layout of the Windows accelerator entry.

#pragma pack(push, 1)
struct KeyRecord {
    uint8_t flags;    // KeyFlagVirtual (always set), KeyFlagShift, KeyFlagCtrl, KeyFlagAlt.
    uint8_t padding;
    uint16_t key;     // Virtual-key code; 0 means no key is assigned.
    uint16_t command; // Menu command that the key sends.
};
#pragma pack(pop)

static_assert(sizeof(KeyRecord) == 6, "a key record is 6 bytes");
static_assert(offsetof(KeyRecord, key) == 2, "");
static_assert(offsetof(KeyRecord, command) == 4, "");
static_assert(sizeof(ACCEL) == 6 && offsetof(ACCEL, key) == 2 && offsetof(ACCEL, cmd) == 4,
              "KeyRecord mirrors ACCEL");

constexpr uint8_t KeyFlagVirtual = FVIRTKEY;  // 0x01
constexpr uint8_t KeyFlagShift = FSHIFT;      // 0x04
constexpr uint8_t KeyFlagCtrl = FCONTROL;     // 0x08
constexpr uint8_t KeyFlagAlt = FALT;          // 0x10
static_assert(KeyFlagVirtual == 0x01 && KeyFlagShift == 0x04 && KeyFlagCtrl == 0x08 &&
                  KeyFlagAlt == 0x10, "");

constexpr int KeyRecordCount = 16;
constexpr size_t KeyFileSize = KeyRecordCount * sizeof(KeyRecord);  // 96
extern KeyRecord KeyTable[KeyRecordCount];

// The sixteen default bindings, in the fixed order of the records.
extern const KeyRecord DefaultKeyTable[KeyRecordCount];
// The text of each record on the key page; the command column never changes.
extern const char* const KeyCommandTexts[KeyRecordCount];

// The keys the key page offers, in its order: none, Esc, F1-F12, 1-9 and 0, the
// letters in keyboard order, Space.
constexpr int KeyChoiceCount = 51;
extern const uint16_t KeyChoiceList[KeyChoiceCount];
// The name shown for a choice: "なし" for none, else the keyboard layout's name.
void KeyChoiceName(uint16_t virtualKey, char* destination, size_t capacity);

// Reads "Pakelo.key" over KeyTable (a short file covers only its first records,
// the others stay 0), or sets the defaults when the file does not open.
void LoadKeyTable();
// Writes the 96 bytes; nothing happens when the file cannot be written.
void SaveKeyTable();
// Rebinds one record as the key page does: flags 0x01 plus the modifiers, the
// key as given (0 = no key).
void SetKeyBinding(int record, uint16_t virtualKey, bool ctrl, bool shift, bool alt);

// The process's accelerator table, built from KeyTable. Records without a key
// are left out, so they never fire.
extern HACCEL KeyAccelerators;
HACCEL CreateKeyAccelerators();
// Destroys the running table and builds a new one, so that a change works at once.
void RebuildKeyAccelerators();
void DestroyKeyAccelerators();
