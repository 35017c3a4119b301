#include "app/command_handover.h"

#include <cstring>

void HandOverCommandLine(HWND runningWindow, const char* commandLine) {
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    data.cbData = (DWORD)(strlen(commandLine) + 1);
    data.lpData = (void*)commandLine;
    SendMessageA(runningWindow, WM_COPYDATA, 0, (LPARAM)&data);
}

std::string HandedOverText(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || data->cbData == 0) return std::string();
    const char* bytes = (const char*)data->lpData;
    const void* zero = memchr(bytes, '\0', data->cbData);
    size_t length = zero ? (size_t)((const char*)zero - bytes) : data->cbData;
    return std::string(bytes, length);
}
