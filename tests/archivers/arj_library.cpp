#include "tests/archivers/arj_library.h"

#include <zlib.h>

#include "tests/support/test_paths.h"

void WriteShiftJisTree(const std::string& folder, const std::vector<TreeFile>& files) {
    WriteTree(folder, files);
    // Deepest names first, so that a folder is renamed after what it holds.
    RunUnixCommand("cd '" + UnixPath(folder) +
                   "' && find . -depth -mindepth 1 | while IFS= read -r p; do d=$(dirname \"$p\"); "
                   "b=$(basename \"$p\"); n=$(printf '%s' \"$b\" | iconv -f UTF-8 -t CP932); "
                   "[ \"$n\" = \"$b\" ] || mv \"$p\" \"$d/$n\"; done");
}

bool RunArj(const std::string& folder, const std::string& arguments) {
    return RunUnixCommand("cd '" + UnixPath(folder) + "' && arj " + arguments + " >../arj_output.txt 2>&1") == 0;
}

std::string SlashName(const std::string& name) {
    std::string result;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < name.size()) {
            result += name.substr(i, 2);
            ++i;
        } else {
            result += name[i] == '\\' ? '/' : name[i];
        }
    }
    return result;
}

uint32_t Crc32Of(const std::string& data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

namespace {

void Put16(std::string* out, uint32_t v) {
    *out += static_cast<char>(v);
    *out += static_cast<char>(v >> 8);
}
void Put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) *out += static_cast<char>(v >> (8 * i));
}

}  // namespace

std::string ArjHeaderBytes(const std::string& basic) {
    std::string header = "\x60\xEA";
    Put16(&header, static_cast<uint32_t>(basic.size()));
    header += basic;
    Put32(&header, Crc32Of(basic));
    Put16(&header, 0);  // No extended header.
    return header;
}

std::string HandMadeArchive(const std::vector<HandMember>& members) {
    // Main header: 30 fixed bytes, MS-DOS host, the archive's name, no comment.
    std::string main;
    main += static_cast<char>(30);
    main += "\x0B\x01";
    main += '\0';          // MS-DOS
    main += '\0';          // flags
    main += '\0';          // security version
    main += '\x02';        // main header
    main += '\0';
    Put32(&main, 0x5A216000u);
    Put32(&main, 0x5A216000u);
    main.append(12, '\0');
    main += "hand.arj";
    main += '\0';
    main += '\0';
    std::string archive = ArjHeaderBytes(main);
    for (const HandMember& member : members) {
        std::string basic;
        basic += static_cast<char>(30);
        basic += "\x0B\x01";
        basic += '\0';                                     // MS-DOS
        basic += static_cast<char>(member.flags);
        basic += static_cast<char>(member.method);
        basic += static_cast<char>(member.fileType);
        basic += '\0';                                     // garble modifier
        Put32(&basic, 0x5A216000u);                        // 2025-01-01 12:00:00
        Put32(&basic, static_cast<uint32_t>(member.data.size()));
        Put32(&basic, member.originalSize == 0xFFFFFFFFu ? static_cast<uint32_t>(member.data.size())
                                                         : member.originalSize);
        Put32(&basic, member.crc ? member.crc : Crc32Of(member.data));
        Put16(&basic, 0);                                  // where the bare file name starts
        Put16(&basic, member.fileType == 3 ? 0x10 : 0x20); // attributes
        basic += '\0';
        basic += '\0';
        basic += member.name;
        basic += '\0';
        basic += '\0';
        archive += ArjHeaderBytes(basic);
        archive += member.data;
    }
    archive += "\x60\xEA";
    archive += '\0';
    archive += '\0';
    return archive;
}
