#include "tests/archivers/zip_test_files.h"

#include <windows.h>

#include "tests/support/test_paths.h"

std::string CompressibleText(size_t length) {
    std::string text;
    const char* words[] = {"archive ", "member ", "folder ", "deflate ", "圧縮 ", "解凍 ", "\r\n"};
    for (uint32_t i = 0; text.size() < length; ++i) text += words[(i * 7 + i / 5) % 7];
    text.resize(length);
    return text;
}

std::string RandomBytes(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

bool PutFile(const std::string& folder, const std::string& relativeName, const std::string& contents) {
    // Folders on the way; the names in the tests are ASCII or Shift-JIS without
    // a 0x5C second byte in a folder part.
    for (size_t i = 0; i < relativeName.size(); ++i)
        if (relativeName[i] == '\\') CreateDirectoryA((folder + relativeName.substr(0, i)).c_str(), nullptr);
    return WriteWholeFile(folder + relativeName, contents);
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
