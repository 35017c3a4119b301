#include "tests/archivers/unlha_library.h"

#include <algorithm>

#include "archivers/lzh/lzh_codec.h"
#include "tests/support/test_paths.h"

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TextLikeData(size_t size, unsigned seed) {
    static const char* const words[] = {"archive ", "member ", "header ", "level ", "method ", "folder ",
                                        "\r\n", "extract ", "0123 ", "lzh "};
    std::string data;
    unsigned state = seed * 2654435761u + 1;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        data += words[(state >> 16) % 10];
    }
    data.resize(size);
    return data;
}

std::string RandomData(size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned state = seed * 2654435761u + 7;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 23);
    }
    return data;
}

static void ReadTreeInto(const std::string& root, const std::string& relative, std::vector<TreeFile>* files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = relative + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files->push_back({path, "", true});
            ReadTreeInto(root, path + "\\", files);
        } else {
            TreeFile file{path, "", false};
            ReadWholeFile(root + path, &file.contents);
            files->push_back(file);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::vector<TreeFile> ReadTree(const std::string& folder) {
    std::vector<TreeFile> files;
    ReadTreeInto(folder, "", &files);
    std::sort(files.begin(), files.end(), [](const TreeFile& a, const TreeFile& b) { return a.name < b.name; });
    return files;
}

void WriteTree(const std::string& folder, const std::vector<TreeFile>& files) {
    for (const TreeFile& file : files) {
        if (file.isFolder) CreateDirectoryA((folder + file.name).c_str(), nullptr);
        else WriteWholeFile(folder + file.name, file.contents);
    }
}

std::string Level0Member(const std::string& name, const std::string& method, const std::string& data,
                         const std::string& original, unsigned char attribute) {
    std::string header;
    auto put32 = [&header](uint32_t v) {
        for (int i = 0; i < 4; ++i) header += static_cast<char>(v >> (8 * i));
    };
    header += method.substr(0, 5);
    put32(static_cast<uint32_t>(data.size()));
    put32(static_cast<uint32_t>(original.size()));
    put32(0x5A216000u);  // 2025-01-01 12:00:00 as an MS-DOS time stamp.
    header += static_cast<char>(attribute);
    header += '\0';  // Level 0.
    header += static_cast<char>(name.size());
    header += name;
    uint16_t crc = LzhCrc16(0, reinterpret_cast<const uint8_t*>(original.data()), original.size());
    header += static_cast<char>(crc);
    header += static_cast<char>(crc >> 8);
    unsigned char sum = 0;
    for (char c : header) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    std::string member;
    member += static_cast<char>(header.size());
    member += static_cast<char>(sum);
    return member + header + data;
}
