#pragma once
// Small RAR 5 archives built by the tests: stored members with the names,
// sizes and flags a test needs (hostile names, links, lying sizes), each
// header with a correct CRC so that only the intended fault is in them.
#include <cstdint>
#include <string>
#include <vector>

struct HandMadeRarMember {
    std::string name;           // UTF-8, "/" separators.
    std::string data;
    bool folder = false;
    uint64_t declaredSize = ~0ull;  // The unpacked size written; ~0 = data's size.
    int redirect = 0;           // 0 none, 1 Unix symbolic link, 4 hard link.
    std::string redirectTarget;
    uint32_t unixTime = 1600000000;
};

std::string HandMadeRar5(const std::vector<HandMadeRarMember>& members);
// The folder of the copied fixture archives, with a trailing backslash.
std::string RarFixtureFolder();
uint32_t TestCrc32(const std::string& data);

#include <windows.h>

// While alive, every password dialog of unrar32.dll on this thread is
// answered with the next of `answers` as soon as it has initialised (an empty
// answer, or none left, presses Cancel). Works whether or not the dialog ever
// becomes the active window.
struct RarPasswordAnswers {
    explicit RarPasswordAnswers(std::vector<std::string> answers);
    ~RarPasswordAnswers();
    std::vector<std::string> answers;
    size_t asked = 0;
    HHOOK hook = nullptr;
};
