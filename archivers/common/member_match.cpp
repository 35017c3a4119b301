#include "archivers/common/member_match.h"

#include <string>

#include "archivers/common/kit_text.h"

namespace {

// Pattern and name as lists of characters (one or two bytes), separators made
// "\", ASCII folded to lower case, leading separators and a trailing one dropped.
std::string Normalise(const char* text) {
    std::string result;
    size_t i = 0;
    while (ArcIsSeparator(text[i])) ++i;
    while (text[i] != '\0') {
        size_t step = ArcCharLength(text + i);
        if (step == 1) {
            char c = text[i];
            if (c == '/') c = '\\';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            result += c;
        } else {
            result.append(text + i, 2);
        }
        i += step;
    }
    if (ArcEndsWithSeparator(result.c_str())) result.pop_back();
    return result;
}

// "*.*" standing for a whole name (at the end or before a separator) becomes "*".
std::string SimplifyStars(const std::string& pattern) {
    std::string result;
    for (size_t i = 0; i < pattern.size();) {
        size_t step = ArcCharLength(pattern.c_str() + i);
        if (step == 1 && pattern.compare(i, 3, "*.*") == 0 &&
            (i + 3 == pattern.size() || pattern[i + 3] == '\\')) {
            result += '*';
            i += 3;
            continue;
        }
        result.append(pattern, i, step);
        i += step;
    }
    return result;
}

// Iterative wildcard match with one back-tracking point: runs in time
// proportional to pattern length times name length, whatever the input.
bool Glob(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        size_t nameStep = ArcCharLength(name.c_str() + n);
        if (p < pattern.size()) {
            size_t patternStep = ArcCharLength(pattern.c_str() + p);
            if (patternStep == 1 && pattern[p] == '*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (patternStep == 1 && pattern[p] == '?' && name[n] != '\\') {
                p += 1;
                n += nameStep;
                continue;
            }
            if (patternStep == nameStep && pattern.compare(p, patternStep, name, n, nameStep) == 0) {
                p += patternStep;
                n += nameStep;
                continue;
            }
        }
        if (starP == std::string::npos) return false;
        p = starP;
        starN += ArcCharLength(name.c_str() + starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// True when `name` continues after `prefix` with a separator that is a character
// of its own (not the second byte of a double-byte character).
bool IsBelow(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    size_t i = 0;
    while (i < prefix.size()) i += ArcCharLength(name.c_str() + i);
    return i == prefix.size() && name[i] == '\\';
}

bool HasWildcard(const std::string& pattern) {
    for (size_t i = 0; i < pattern.size();) {
        size_t step = ArcCharLength(pattern.c_str() + i);
        if (step == 1 && (pattern[i] == '*' || pattern[i] == '?')) return true;
        i += step;
    }
    return false;
}

}  // namespace

bool ArcPatternMatches(const char* patternText, const char* memberName) {
    std::string pattern = SimplifyStars(Normalise(patternText));
    std::string name = Normalise(memberName);
    if (pattern == "*") return true;
    // "dir\*": the folder entry itself and everything below it.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "\\*") == 0 &&
        ArcEndsWithSeparator(pattern.substr(0, pattern.size() - 1).c_str())) {
        std::string folder = pattern.substr(0, pattern.size() - 2);
        if (!HasWildcard(folder)) {
            return name == folder || IsBelow(name, folder);
        }
    }
    if (!HasWildcard(pattern)) {
        // A folder named without a wildcard stands for its contents too.
        return name == pattern || IsBelow(name, pattern);
    }
    return Glob(pattern, name);
}

bool ArcMemberSelected(const ArcCommand& command, const char* memberName) {
    if (command.allMembers) return true;
    for (const std::string& pattern : command.members)
        if (ArcPatternMatches(pattern.c_str(), memberName)) return true;
    return false;
}

void ArcBeginSelection(ArcMemberSelection* selection, const ArcCommand& command) {
    selection->command = &command;
    selection->used.assign(command.members.size(), false);
}

bool ArcSelectMember(ArcMemberSelection* selection, const char* memberName) {
    const ArcCommand& command = *selection->command;
    bool selected = command.allMembers;
    for (size_t i = 0; i < command.members.size(); ++i) {
        if (ArcPatternMatches(command.members[i].c_str(), memberName)) {
            selection->used[i] = true;
            selected = true;
        }
    }
    return selected;
}
