#pragma once
// What the settings tests share: a scratch configuration folder and the bytes
// of "Pakelo.key", written out by hand so that the tests do not share the
// program's own table.
#include <string>

#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/support/test_paths.h"

// A fresh scratch folder made the program's ConfigFolder.
inline std::string UseScratchConfigFolder(const char* name) {
    std::string folder = MakeScratchFolder(name);
    CopyText(ConfigFolder, folder.c_str());
    return folder;
}

// Little-endian bytes of one key record: flags, a zero, the key and the command.
inline std::string KeyRecordBytes(int flags, int key, int command) {
    const char bytes[6] = {(char)flags, 0, (char)(key & 0xFF), (char)(key >> 8), (char)(command & 0xFF),
                           (char)(command >> 8)};
    return std::string(bytes, 6);
}

// The 96 bytes of the default key file: sixteen records.
inline std::string DefaultKeyFileBytes() {
    const int records[16][3] = {
        {0x09, 'O', IDM_OPEN_ARCHIVE},   {0x09, 'F', IDM_COMPRESS_FILES}, {0x09, 'D', IDM_COMPRESS_FOLDER},
        {0x09, 0x73, IDM_CLOSE_ARCHIVE}, {0x09, 'S', IDM_START_SETUP},    {0x01, 0x1B, IDM_EXIT},
        {0x09, 'Z', IDM_EXTRACT_ALL},    {0x09, 'X', IDM_MAKE_SFX},       {0x09, 'C', IDM_RECOMPRESS},
        {0x09, 'V', IDM_TEST_ARCHIVE},   {0x09, 'Q', IDM_MAIN_SETTINGS},  {0x09, 'W', IDM_ARCHIVE_SETTINGS},
        {0x01, 0x70, IDM_HELP},          {0x09, 0x20, IDM_ABOUT},         {0x09, '1', IDM_HOME_PAGE},
        {0x09, 'A', IDM_SELECT_ALL},
    };
    std::string bytes;
    for (const auto& r : records) bytes += KeyRecordBytes(r[0], r[1], r[2]);
    return bytes;
}
