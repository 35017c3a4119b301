#include "tests/support/remote_input.h"

#include <vector>

#include "tests/support/message_pump.h"

bool BringToForeground(HWND window, int timeoutMilliseconds) {
    SetForegroundWindow(window);
    return WaitFor([&] { return GetForegroundWindow() == window; }, timeoutMilliseconds);
}

static INPUT KeyInput(WORD key, bool release) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = (WORD)MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

void PressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(KeyInput(key, false));
    for (auto key = keys.end(); key != keys.begin();) inputs.push_back(KeyInput(*--key, true));
    SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT));
}

void RightClickAt(POINT screenPoint) {
    SetCursorPos(screenPoint.x, screenPoint.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, inputs, sizeof(INPUT));
}
