#include "drivers/password_prompt.h"

#include "common/shared_dialogs.h"
#include "common/text.h"

bool PromptPassword(HWND owner, char* password, size_t capacity) {
    if (capacity == 0) return false;
    size_t limit = capacity < PasswordCapacity ? capacity : PasswordCapacity;
    CopyText(password, capacity, "設定するパスワードを入力してください");
    if (AskText(owner, password, nullptr, limit, true) == 1) return true;
    SecureZeroMemory(password, capacity);
    return false;
}
