// The command line on any bytes, as a start or a second start's WM_COPYDATA
// block delivers it: the block's text is taken (no terminating zero trusted),
// split into tokens and read as a verb with its options.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_handover.h"
#include "app/command_line_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The block exactly as long as the input: a missing zero must not be read past.
    std::vector<uint8_t> block(data, data + size);
    COPYDATASTRUCT copy = {};
    copy.cbData = static_cast<DWORD>(block.size());
    copy.lpData = block.empty() ? nullptr : block.data();
    std::string text = HandedOverText(&copy);
    std::vector<std::string> tokens = SplitCommandTokens(text.c_str());
    ReadableTokenCount(tokens);
    if (IsVerbForm(text.c_str())) ParseVerbRequest(tokens);
    return 0;
}
