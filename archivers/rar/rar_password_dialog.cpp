// The library's own password dialog. The typed text is read as UTF-16 (RAR 4
// derives its key from that form) and converted to UTF-8 for RAR 5; it lives
// only in the caller's RarPassword, which is wiped after the command.
#include <cstring>
#include <cwchar>
#include <string>

#include "archivers/common/password_dialog.h"
#include "archivers/rar/rar_crypto.h"
#include "archivers/rar/rar_volume_set.h"

namespace {

// Wrong passwords accepted for one archive before the command gives up.
constexpr int MaxWrongPasswords = 3;

}  // namespace

bool AskRarPassword(RarPasswordPrompt* prompt, const char* archiveName, rar::RarPassword* password) {
    rar::RarWipePassword(password);
    if (!prompt->mayAsk || prompt->cancelled || prompt->wrongTries >= MaxWrongPasswords) return false;
    std::string text = prompt->wrongTries > 0 ? "パスワードが違います。もう一度入力してください: "
                                              : "パスワードを入力してください: ";
    const char* name = archiveName ? archiveName : "";
    const char* slash = strrchr(name, '\\');
    text += slash ? slash + 1 : name;
    wchar_t typed[ArcPasswordCapacity];
    bool ok = ArcAskPasswordW(prompt->owner, text.c_str(), typed, ArcPasswordCapacity);
    if (ok) {
        size_t length = wcslen(typed);
        password->utf16.assign(reinterpret_cast<const char16_t*>(typed), length);
        int size = WideCharToMultiByte(CP_UTF8, 0, typed, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        password->utf8.resize(size > 0 ? size : 0);
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, typed, static_cast<int>(length), &password->utf8[0], size, nullptr,
                                nullptr);
        password->given = true;
    } else {
        prompt->cancelled = true;
    }
    ArcWipeSecret(typed, sizeof typed);
    return ok;
}
