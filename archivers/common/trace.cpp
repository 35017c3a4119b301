#include "archivers/common/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

#include "archivers/common/kit_text.h"

namespace {

// Whether the variable was set at the last call that looked it up.
std::atomic<bool> tracing{false};

bool TraceWanted() {
    char path[4];
    bool wanted = GetEnvironmentVariableA("ARCHIVER_TRACE", path, sizeof path) != 0;
    tracing.store(wanted, std::memory_order_relaxed);
    return wanted;
}

void AppendLine(const std::string& line) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("ARCHIVER_TRACE", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool StartsWith(const char* text, size_t length, const char* prefix) {
    size_t prefixLength = strlen(prefix);
    return prefixLength <= length && strncmp(text, prefix, prefixLength) == 0;
}

// The command line with secret switch values replaced; quoting is kept.
std::string MaskSecrets(const char* line, const char* const* secretSwitches) {
    if (!secretSwitches) return line;
    std::string result;
    bool maskNext = false;
    size_t i = 0;
    for (;;) {
        while (line[i] == ' ' || line[i] == '\t') result += line[i++];
        if (line[i] == '\0') break;
        size_t start = i;
        bool inQuotes = false;
        while (line[i] != '\0' && (inQuotes || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') inQuotes = !inQuotes;
            i += ArcCharLength(line + i);
        }
        const char* word = line + start;
        size_t length = i - start;
        if (maskNext) {
            result += "***";
            maskNext = false;
            continue;
        }
        bool masked = false;
        if (word[0] == '-') {
            for (const char* const* secret = secretSwitches; *secret; ++secret) {
                if (!StartsWith(word, length, *secret)) continue;
                size_t prefixLength = strlen(*secret);
                result.append(word, prefixLength);
                if (length > prefixLength) result += "***";
                else maskNext = true;
                masked = true;
                break;
            }
        }
        if (!masked) result.append(word, length);
    }
    return result;
}

}  // namespace

namespace {

void TraceLine(const char* function, const char* format, va_list arguments) {
    std::string text = ArcFormatStringV(format, arguments);
    AppendLine(text.empty() ? std::string(function) : std::string(function) + "\t" + text);
}

}  // namespace

void ArcTrace(const char* function, const char* format, ...) {
    if (!TraceWanted()) return;
    va_list arguments;
    va_start(arguments, format);
    TraceLine(function, format, arguments);
    va_end(arguments);
}

void ArcTraceSearchStep(const char* function, const char* format, ...) {
    if (!tracing.load(std::memory_order_relaxed)) return;
    va_list arguments;
    va_start(arguments, format);
    TraceLine(function, format, arguments);
    va_end(arguments);
}

void ArcTraceCommand(const char* function, HWND owner, const char* commandLine, DWORD outputSize,
                     const char* const* secretSwitches) {
    if (!TraceWanted()) return;
    char window[32];
    ArcFormatText(window, sizeof window, "%p", static_cast<void*>(owner));
    char size[16];
    ArcFormatText(size, sizeof size, "%lu", static_cast<unsigned long>(outputSize));
    std::string line = std::string(function) + "\t" + window + "\t" +
                       (commandLine ? MaskSecrets(commandLine, secretSwitches) : std::string("(null)")) +
                       "\t" + size;
    AppendLine(line);
}
