#include "archivers/zip/zip_password_dialog.h"

#include <string>

bool AskZipPassword(HWND owner, ZipPasswordPurpose purpose, const char* memberName, char* password,
                    size_t capacity) {
    if (purpose == ZipPasswordPurpose::Encrypt)
        return ArcAskPassword(owner, "書庫を暗号化するパスワードを入力してください", true, password, capacity);
    std::string prompt = "パスワードを入力してください: ";
    prompt += memberName ? memberName : "";
    return ArcAskPassword(owner, prompt.c_str(), false, password, capacity);
}
