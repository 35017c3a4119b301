#pragma once
// What the settings tests share: a scratch configuration folder and the bytes
// of "Pakelo.key", written out by hand so that the tests do not share the
// program's own table.
#include <string>

#include "common/text.h"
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
        {0x09, 'O', 40011}, {0x09, 'F', 40094}, {0x09, 'D', 40095}, {0x09, 0x73, 40010},
        {0x09, 'S', 40104}, {0x01, 0x1B, 40001}, {0x09, 'Z', 40007}, {0x09, 'X', 40027},
        {0x09, 'C', 40046}, {0x09, 'V', 40052}, {0x09, 'Q', 40097}, {0x09, 'W', 40036},
        {0x01, 0x70, 40012}, {0x09, 0x20, 40002}, {0x09, '1', 40043}, {0x09, 'A', 40101},
    };
    std::string bytes;
    for (const auto& r : records) bytes += KeyRecordBytes(r[0], r[1], r[2]);
    return bytes;
}
