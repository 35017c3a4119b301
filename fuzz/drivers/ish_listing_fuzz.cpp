// libFuzzer entry point for the ISH listing parse: any text, terminated or
// not, must give a count within the table and never read past the text or
// write past the entries and their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drivers/ish_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text exactly as long as the input, so that AddressSanitizer sees a
    // read one byte past it; a small table, so that its end is reached too.
    std::vector<char> text(data, data + size);
    const int32_t capacity = 3;
    std::vector<ArchiveEntry> entries(capacity);
    int32_t count = ParseIshListing(text.data(), text.size(), entries.data(), capacity);
    if (count < 0 || count > capacity) __builtin_trap();
    for (int32_t i = 0; i < count; ++i) {
        if (memchr(entries[i].fileName, '\0', sizeof entries[i].fileName) == nullptr) __builtin_trap();
        if (memchr(entries[i].method, '\0', sizeof entries[i].method) == nullptr) __builtin_trap();
    }
    return 0;
}
