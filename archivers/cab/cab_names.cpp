#include "archivers/cab/cab_names.h"

#include <windows.h>

#include <vector>

bool CabUtf8ToAnsi(const std::string& utf8, std::string* ansi) {
    ansi->clear();
    if (utf8.empty()) return true;
    int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
    bool valid = wideLength > 0;
    std::vector<wchar_t> wide;
    if (valid) {
        wide.resize(wideLength);
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
    } else {
        // Not UTF-8 at all: every byte above ASCII becomes "_".
        for (char c : utf8) wide.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'_');
    }
    BOOL lost = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, "_", &lost);
    if (length <= 0) {
        *ansi = std::string(utf8.size(), '_');
        return false;
    }
    ansi->resize(length);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &(*ansi)[0],
                        length, "_", &lost);
    return valid && !lost;
}
