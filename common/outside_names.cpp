#include "common/outside_names.h"

#include <cwchar>
#include <vector>

#include "common/text.h"

bool WideToAnsiExact(const wchar_t* text, size_t length, std::string* ansi) {
    ansi->clear();
    if (length == 0) return true;
    if (length > 0x3FFFFFF) return false;
    int size = (int)length;
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, size, nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    std::vector<char> buffer((size_t)bytes);
    usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, size, buffer.data(), bytes, nullptr, &usedDefault) !=
            bytes ||
        usedDefault)
        return false;
    // The round trip must give the same text back: then the ANSI name opens
    // exactly the file that was named, and no other.
    std::vector<wchar_t> back((size_t)size + 1);
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, buffer.data(), bytes, back.data(), size + 1);
    if (wide != size || wmemcmp(back.data(), text, length) != 0) return false;
    ansi->assign(buffer.data(), buffer.size());
    return true;
}

std::wstring AnsiToWide(const char* text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::vector<wchar_t> wide((size_t)length);
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return std::wstring(wide.data(), (size_t)length - 1);
}

OutsideName OutsidePathToAnsi(const std::wstring& path, std::string* ansi) {
    if (WideToAnsiExact(path.data(), path.size(), ansi)) return OutsideName::Exact;
    // The short name exists only for a file or folder that exists, and only on
    // volumes that keep 8.3 names; it is checked like the long one.
    wchar_t shortPath[MAX_PATH * 2];
    DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH * 2);
    if (length > 0 && length < MAX_PATH * 2 && WideToAnsiExact(shortPath, length, ansi)) return OutsideName::ShortName;
    ansi->clear();
    return OutsideName::Unspellable;
}

OutsideName OutsidePathToAnsi(const wchar_t* path, char* destination, size_t capacity) {
    if (capacity > 0) destination[0] = '\0';
    std::string ansi;
    OutsideName result = OutsidePathToAnsi(std::wstring(path), &ansi);
    if (result == OutsideName::Unspellable) return result;
    if (ansi.size() >= capacity || !CopyText(destination, capacity, ansi.c_str())) {
        if (capacity > 0) destination[0] = '\0';
        return OutsideName::TooLong;
    }
    return result;
}

void ShowUnspellableName(HWND owner, const wchar_t* path) {
    // The name is shown wide: in the ANSI code page it could not be shown.
    std::wstring text = L"次のファイルの名前はこのシステムの文字コードで表せないため、処理できません。\n\n";
    text += path;
    MessageBoxW(owner, text.c_str(), L"お詫び", MB_OK | MB_ICONINFORMATION);
}
