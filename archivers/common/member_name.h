#pragma once
// One way for every bundled library to turn the name bytes of an archive into
// the member's real (Unicode) name and the ANSI form that listings show.
//
// Which encoding the bytes are in:
//   - marked as UTF-8 by the archive (ZIP flag bit 11, a ZIP Unicode path
//     record whose CRC matches the stored name, a pax "path" record, the
//     cabinet UTF-8 attribute): UTF-8, unless the bytes are no valid UTF-8;
//   - unmarked, but valid UTF-8 holding at least one multi-byte sequence:
//     UTF-8. Tools on Linux and macOS write names that way. Shift-JIS text with
//     kana or kanji is almost never valid UTF-8, because its lead bytes
//     0x81-0x9F are UTF-8 continuation bytes;
//   - anything else: the ANSI code page (Shift-JIS on Japanese systems).
// The one real overlap is a name made only of half-width katakana pairs such
// as "ﾃｨ" (0xC3 0xA8), which is also the UTF-8 of "è": it is taken as UTF-8,
// as other current archivers do.
#include <cstddef>
#include <string>

enum class ArcNameMark {
    None,  // The archive says nothing about the encoding.
    Utf8,  // The archive marks the name as UTF-8.
};

struct ArcMemberName {
    // The real name, used to create the member's file or folder.
    std::wstring wide;
    // The name in the ANSI code page, as listings show it and member lists name
    // it; "_" stands for each character the code page cannot spell.
    std::string listing;
    bool fromUtf8 = false;
    // The listing differs from the real name (some "_" stand in for characters).
    bool listingLossy = false;
};

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates, at
// most U+10FFFF) and hold at least one multi-byte sequence.
bool ArcIsMultiByteUtf8(const char* bytes, size_t length);

// Strict UTF-8 to UTF-16; false (and *wide unchanged) for invalid UTF-8.
bool ArcUtf8ToWide(const char* bytes, size_t length, std::wstring* wide);

// Decodes a stored name by the rules above. Never fails: bytes that are no
// valid text in their encoding become "_" in both forms.
void ArcDecodeMemberName(const char* bytes, size_t length, ArcNameMark mark, ArcMemberName* name);
inline void ArcDecodeMemberName(const std::string& bytes, ArcNameMark mark, ArcMemberName* name) {
    ArcDecodeMemberName(bytes.data(), bytes.size(), mark, name);
}

// The ANSI code page's bytes to UTF-16. A lead byte without a valid second byte
// becomes "_", so that it never joins the byte after it (a separator).
std::wstring ArcCodePageToWide(const char* bytes, size_t length);
// UTF-16 to the ANSI code page without best-fit replacements ("résumé" never
// turns into "resume"): "_" for each character the page cannot spell, and
// *lossy tells whether that happened.
std::string ArcWideToCodePage(const std::wstring& wide, bool* lossy);

// The name a member of an unmarked archive (LZH, ARJ) is reported by: decoded
// as ArcDecodeMemberName decides, "\" made "/" (a 0x5C second byte left
// alone), a folder entry ending in "/". *wide gets the real name.
std::string ArcReportedMemberName(const std::string& stored, bool isFolder, std::wstring* wide);
