#include "archivers/common/command_line.h"

#include <windows.h>

#include <cstring>

#include "archivers/common/kit_text.h"

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Tokenize(const char* line, std::vector<Token>* tokens, std::string* error) {
    size_t i = 0;
    for (;;) {
        while (IsBlank(line[i])) ++i;
        if (line[i] == '\0') return true;
        Token token;
        while (line[i] != '\0' && !IsBlank(line[i])) {
            if (line[i] == '"') {
                token.quoted = true;
                ++i;
                while (line[i] != '"') {
                    if (line[i] == '\0') {
                        *error = "unterminated quotation mark in the command line";
                        return false;
                    }
                    size_t step = ArcCharLength(line + i);
                    token.text.append(line + i, step);
                    i += step;
                }
                ++i;
            } else {
                size_t step = ArcCharLength(line + i);
                token.text.append(line + i, step);
                i += step;
            }
        }
        tokens->push_back(token);
    }
}

bool IsBareWildcard(const Token& token) {
    return !token.quoted && (token.text == "*.*" || token.text == "*");
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

bool ArcParseCommand(const char* line, ArcCommandSyntax syntax, ArcCommand* command,
                     std::string* error) {
    *command = ArcCommand();
    if (!line) {
        *error = "no command line";
        return false;
    }
    std::vector<Token> tokens;
    if (!Tokenize(line, &tokens, error)) return false;

    bool switchesEnded = false;
    bool haveArchive = false;
    bool destinationDecided = false;
    bool anyMember = false;
    for (const Token& token : tokens) {
        if (!token.quoted && !switchesEnded && token.text == "--") {
            switchesEnded = true;
            continue;
        }
        if (!token.quoted && !switchesEnded && token.text.size() > 1 && token.text[0] == '-') {
            command->switches.push_back(token.text);
            continue;
        }
        if (syntax == ArcCommandSyntax::CommandLetter && command->command == 0 && !haveArchive) {
            char letter = token.text.size() == 1 ? token.text[0] : 0;
            if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
            if (token.quoted || letter < 'a' || letter > 'z') {
                *error = "the command line does not begin with a command letter: " + token.text;
                return false;
            }
            command->command = letter;
            continue;
        }
        if (!haveArchive) {
            if (token.text.empty()) {
                *error = "the archive name is empty";
                return false;
            }
            command->archive = token.text;
            haveArchive = true;
            continue;
        }
        if (!destinationDecided) {
            destinationDecided = true;
            if (!IsBareWildcard(token) && ArcEndsWithSeparator(token.text.c_str())) {
                command->destination = token.text;
                continue;
            }
        }
        anyMember = true;
        if (IsBareWildcard(token)) {
            command->allMembers = true;
        } else if (!token.text.empty()) {
            command->members.push_back(token.text);
        }
    }
    if (syntax == ArcCommandSyntax::CommandLetter && command->command == 0) {
        *error = "the command line holds no command";
        return false;
    }
    if (!haveArchive) {
        *error = "the command line names no archive";
        return false;
    }
    if (!anyMember) command->allMembers = true;
    return true;
}

bool ArcHasSwitch(const ArcCommand& command, const char* name) {
    for (const std::string& value : command.switches)
        if (value.size() == strlen(name) && StartsWithIgnoringCase(value, name)) return true;
    return false;
}

const char* ArcSwitchValue(const ArcCommand& command, const char* prefix) {
    const char* found = nullptr;
    size_t length = strlen(prefix);
    for (const std::string& value : command.switches)
        if (StartsWithIgnoringCase(value, prefix)) found = value.c_str() + length;
    return found;
}

bool ArcTakeDestinationFolder(ArcCommand* command) {
    if (!command->destination.empty()) return true;
    if (command->members.empty()) return false;
    DWORD attributes = GetFileAttributesA(command->members.front().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    command->destination = command->members.front();
    command->members.erase(command->members.begin());
    if (command->members.empty()) command->allMembers = true;
    return true;
}

bool ArcBeginCommand(const char* commandLine, ArcCommandSyntax syntax, const char* errorPrefix, char* output,
                     unsigned long outputSize, ArcReport* report, ArcCommand* command) {
    ArcBeginReport(report, output, outputSize);
    std::string error;
    if (ArcParseCommand(commandLine, syntax, command, &error)) return true;
    ArcReportLine(report, "%s%s", errorPrefix, error.c_str());
    return false;
}
