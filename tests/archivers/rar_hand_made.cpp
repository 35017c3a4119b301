#include "tests/archivers/rar_hand_made.h"

namespace {

void Vint(std::string* out, uint64_t value) {
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        out->push_back(static_cast<char>(byte));
    } while (value);
}

void Le32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (i * 8)));
}

// CRC-32, size, then the header body.
std::string Header(const std::string& body) {
    std::string sized;
    Vint(&sized, body.size());
    sized += body;
    std::string header;
    Le32(&header, TestCrc32(sized));
    return header + sized;
}

}  // namespace

uint32_t TestCrc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

std::string HandMadeRar5(const std::vector<HandMadeRarMember>& members) {
    std::string archive("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    Vint(&main, 1);  // Main header.
    Vint(&main, 0);  // No extra area, no data.
    Vint(&main, 0);  // Archive flags.
    archive += Header(main);
    for (const HandMadeRarMember& m : members) {
        std::string extra;
        if (m.redirect) {
            std::string record;
            Vint(&record, 5);
            Vint(&record, static_cast<uint64_t>(m.redirect));
            Vint(&record, 0);
            Vint(&record, m.redirectTarget.size());
            record += m.redirectTarget;
            Vint(&extra, record.size());
            extra += record;
        }
        std::string body;
        Vint(&body, 2);  // File header.
        Vint(&body, (extra.empty() ? 0 : 1) | (m.folder ? 0 : 2));
        if (!extra.empty()) Vint(&body, extra.size());
        if (!m.folder) Vint(&body, m.data.size());
        Vint(&body, (m.folder ? 1 : 0) | 2 | (m.folder ? 0 : 4));
        Vint(&body, m.declaredSize == ~0ull ? m.data.size() : m.declaredSize);
        Vint(&body, m.folder ? 0x10 : 0x20);  // Windows attributes.
        Le32(&body, m.unixTime);
        if (!m.folder) Le32(&body, TestCrc32(m.data));
        Vint(&body, 0);  // Stored, RAR 5.0, 128 KB window.
        Vint(&body, 0);  // Windows.
        Vint(&body, m.name.size());
        body += m.name;
        body += extra;
        archive += Header(body);
        if (!m.folder) archive += m.data;
    }
    std::string end;
    Vint(&end, 5);
    Vint(&end, 0);
    Vint(&end, 0);
    archive += Header(end);
    return archive;
}

std::string RarFixtureFolder() {
    // The source tree as Wine's Z: drive shows it.
    std::string folder = "Z:" RAR_FIXTURE_DIR;
    for (char& c : folder)
        if (c == '/') c = '\\';
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

namespace {

RarPasswordAnswers* currentRarAnswers = nullptr;

LRESULT CALLBACK AnswerAfterInit(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && currentRarAnswers && call->message == WM_INITDIALOG) {
        HWND edit = GetDlgItem(call->hwnd, 1002);
        if (edit) {
            size_t index = currentRarAnswers->asked++;
            std::string answer = index < currentRarAnswers->answers.size() ? currentRarAnswers->answers[index] : "";
            if (answer.empty()) {
                PostMessageA(call->hwnd, WM_COMMAND, IDCANCEL, 0);
            } else {
                SetWindowTextA(edit, answer.c_str());
                PostMessageA(call->hwnd, WM_COMMAND, IDOK, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

RarPasswordAnswers::RarPasswordAnswers(std::vector<std::string> given) : answers(std::move(given)) {
    currentRarAnswers = this;
    hook = SetWindowsHookExA(WH_CALLWNDPROCRET, AnswerAfterInit, nullptr, GetCurrentThreadId());
}

RarPasswordAnswers::~RarPasswordAnswers() {
    if (hook) UnhookWindowsHookEx(hook);
    currentRarAnswers = nullptr;
}
