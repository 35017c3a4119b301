// libFuzzer entry point for the reading of a console tool's report: bytes 0
// and 1 give the size of the text buffer, the rest is the capture file. The
// text read is a prefix of the file that fits the buffer; the line ends made
// CR LF leave no LF alone and add nothing but CRs, cut at most at the end.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/capture_text.h"

namespace {

std::string WithoutCarriageReturns(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != '\r') out += text[i];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t capacity = (data[0] | (data[1] << 8)) % 4100;
    const char* file = reinterpret_cast<const char*>(data + 2);
    size_t fileSize = size - 2;
    FuzzSetInput(data + 2, fileSize);

    // Exactly the capacity, so that a write past it is seen.
    std::vector<char> text(capacity);
    bool cut = false;
    bool read = ReadCaptureFile("C:\\Pakelo\\_console_", text.data(), capacity, &cut);
    if (capacity == 0) {
        if (read) __builtin_trap();
        return 0;
    }
    if (!read) __builtin_trap();
    size_t length = strnlen(text.data(), capacity);
    if (length == capacity || memcmp(text.data(), file, length) != 0) __builtin_trap();
    if (cut != (fileSize > capacity - 1)) __builtin_trap();

    std::string before = WithoutCarriageReturns(text.data(), length);
    bool fits = ExpandLineBreaks(text.data(), capacity);
    size_t expanded = strnlen(text.data(), capacity);
    if (expanded == capacity) __builtin_trap();
    for (size_t i = 0; i < expanded; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) __builtin_trap();
    std::string after = WithoutCarriageReturns(text.data(), expanded);
    if (before.compare(0, after.size(), after) != 0 || (fits && after != before)) __builtin_trap();

    // A buffer that holds no terminator at all.
    std::vector<char> raw(file, file + (fileSize < capacity ? fileSize : capacity));
    if (!raw.empty()) {
        ExpandLineBreaks(raw.data(), raw.size());
        if (memchr(raw.data(), '\0', raw.size()) == nullptr) __builtin_trap();
    }
    return 0;
}
