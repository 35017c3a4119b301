#include "archivers/arj/arj_password_dialog.h"

#include <string>

bool AskArjPassword(HWND owner, const char* memberName, bool again, char* password, size_t capacity) {
    std::string prompt = again ? "パスワードが違います。もう一度入力してください: " : "パスワードを入力してください: ";
    prompt += memberName ? memberName : "";
    return ArcAskPassword(owner, prompt.c_str(), false, password, capacity);
}
