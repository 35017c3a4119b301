#include "app/command_line_parse.h"

#include <windows.h>

#include "common/path_utils.h"

std::vector<std::string> SplitCommandTokens(const char* commandLine) {
    std::vector<std::string> tokens(1);
    bool insideQuotes = false;
    for (const char* p = commandLine ? commandLine : ""; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (CharLength(p) == 2) {
            tokens.back() += p[0];
            tokens.back() += p[1];
            ++p;
        } else if (c == '"') {
            insideQuotes = !insideQuotes;
        } else if (c == ' ' && !insideQuotes) {
            tokens.emplace_back();
        } else {
            tokens.back() += (char)c;
        }
    }
    return tokens;
}

int ReadableTokenCount(const std::vector<std::string>& tokens) {
    int count = 0;
    for (const std::string& token : tokens) {
        if (token.size() < 2 || token.size() >= MAX_PATH) break;
        ++count;
    }
    return count;
}

bool IsVerbForm(const char* commandLine) {
    if (!commandLine) return false;
    char c = commandLine[0];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter && commandLine[1] == '#' && commandLine[2] == ' ';
}

static void StoreValue(OptionValue* option, const std::string& token) {
    option->given = true;
    option->value = (unsigned char)token[2] - '0';  // token[2] is the zero of "-x" alone.
}

VerbRequest ParseVerbRequest(const std::vector<std::string>& tokens) {
    VerbRequest request;
    if (!tokens.empty() && !tokens[0].empty()) request.verb = tokens[0][0];
    bool extracting = request.verb == 'e';
    bool compressing = request.verb == 'c';
    int readable = ReadableTokenCount(tokens);
    int index = 1;
    for (; index < readable && tokens[index][0] == '-'; ++index) {
        const std::string& token = tokens[index];
        switch (token[1]) {
        case 'm': if (extracting) StoreValue(&request.autoFolder, token); break;
        case 'n': if (extracting) StoreValue(&request.ignoreFolders, token); break;
        case 'o': if (extracting) StoreValue(&request.openAfter, token); break;
        case 't': if (compressing) StoreValue(&request.format, token); break;
        case 's': if (compressing) StoreValue(&request.selfExtracting, token); break;
        case 'd':
            if (extracting || compressing) {
                request.hasDestination = true;
                request.destination = token.substr(2);
            }
            break;
        default: break;
        }
    }
    request.firstFile = index;
    return request;
}
