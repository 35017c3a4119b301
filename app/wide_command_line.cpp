#include "app/wide_command_line.h"

#include "common/outside_names.h"

const wchar_t* SkipProgramName(const wchar_t* line) {
    const wchar_t* p = line ? line : L"";
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

// One word of the line as written (quotes included) and its text without quotes.
static bool ConvertWord(const std::wstring& written, const std::wstring& text, std::string* out,
                        std::wstring* refused) {
    std::string ansi;
    if (WideToAnsiExact(written.data(), written.size(), &ansi)) {
        *out += ansi;
        return true;
    }
    // An option carries its value after two characters ("-dC:\out\"); the
    // short form is looked up for the path part.
    size_t prefix = text.size() > 2 && text[0] == L'-' ? 2 : 0;
    std::string head;
    if (WideToAnsiExact(text.data(), prefix, &head) &&
        OutsidePathToAnsi(text.substr(prefix), &ansi) == OutsideName::ShortName) {
        *out += head + "\"" + ansi + "\"";
        return true;
    }
    *refused = text.substr(prefix);
    return false;
}

bool WideCommandLineToAnsi(const wchar_t* line, std::string* ansi, std::wstring* refused) {
    ansi->clear();
    refused->clear();
    std::wstring written, text;
    bool insideQuotes = false;
    // The word boundaries are those the command line's reader uses: a blank
    // outside quotes ends a word, quotes only switch that rule.
    for (const wchar_t* p = line ? line : L"";; ++p) {
        bool end = *p == L'\0';
        if (end || (*p == L' ' && !insideQuotes)) {
            if (!written.empty() && !ConvertWord(written, text, ansi, refused)) {
                ansi->clear();
                return false;
            }
            written.clear();
            text.clear();
            if (end) return true;
            *ansi += ' ';
            continue;
        }
        written += *p;
        if (*p == L'"') insideQuotes = !insideQuotes;
        else text += *p;
    }
}
