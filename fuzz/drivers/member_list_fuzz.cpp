// libFuzzer entry point for the drivers' handling of member lists and console
// command lines. Byte 0 picks a capacity; the rest is two texts split at the
// first zero byte: a member list (or one argument) and a member name.
//
// A quoted argument, split again by the C runtime's rules as a console tool
// built for the Japanese code page splits its command line (a lead byte takes
// the byte after it into its character, whatever that is), must give back the
// argument exactly; so must every name of a member list added to a command.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/path_utils.h"
#include "drivers/console_arguments.h"
#include "drivers/member_lists.h"

namespace {

// The C runtime's split of a command line into its arguments.
std::vector<std::string> SplitCommandLine(const char* p) {
    std::vector<std::string> arguments;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string argument;
        bool quoted = false;
        while (*p) {
            if (!quoted && (*p == ' ' || *p == '\t')) break;
            size_t backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            if (*p == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    argument += '"';
                } else if (quoted && p[1] == '"') {
                    argument += '"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
                continue;
            }
            argument.append(backslashes, '\\');
            if (!*p) break;
            if (IsLeadByte((unsigned char)*p) && p[1]) argument += *p++;
            argument += *p++;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

// The names of a member list as AddConsoleMemberList reads them.
std::vector<std::string> ListedNames(const char* p) {
    std::vector<std::string> names;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        std::string name;
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p) name += *p;
            if (*p) ++p;
        } else {
            for (; *p && *p != ' '; ++p) name += *p;
        }
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

ConsoleArguments arguments;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    // Texts exactly as long as they are, so that a read past either end is seen.
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data + 1, 0, size - 1));
    size_t firstLength = split ? size_t(split - data - 1) : size - 1;
    std::string first(reinterpret_cast<const char*>(data + 1), firstLength);
    std::string second = split ? std::string(reinterpret_cast<const char*>(split + 1),
                                             size - 1 - firstLength - 1)
                               : std::string();
    second = second.c_str();
    std::vector<char> list(first.begin(), first.end());
    list.push_back('\0');
    std::vector<char> name(second.begin(), second.end());
    name.push_back('\0');
    size_t capacity = data[0] < 0xF0 ? data[0] : 8192;

    std::vector<char> out(capacity + 1, '\x7F');
    if (QuoteConsoleArgument(list.data(), out.data(), capacity)) {
        if (memchr(out.data(), '\0', capacity) == nullptr) __builtin_trap();
        std::vector<std::string> back = SplitCommandLine(out.data());
        if (back.size() != 1 || back[0] != list.data()) __builtin_trap();
    } else if (capacity > 0 && out[0] != '\0') {
        __builtin_trap();
    }
    if (out[capacity] != '\x7F') __builtin_trap();

    StartConsoleArguments(&arguments);
    AddConsoleMemberList(&arguments, list.data());
    if (!arguments.tooLong && SplitCommandLine(arguments.text) != ListedNames(list.data())) __builtin_trap();

    AceListSelects(list.data(), name.data());

    std::fill(out.begin(), out.end(), '\x7F');
    if (RemoveFolderWildcards(list.data(), out.data(), capacity)) {
        if (memchr(out.data(), '\0', capacity) == nullptr || strlen(out.data()) > strlen(list.data()))
            __builtin_trap();
    }
    if (out[capacity] != '\x7F') __builtin_trap();
    return 0;
}
