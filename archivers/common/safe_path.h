#pragma once
// Turning an untrusted member name into a path inside the destination folder.
// Whatever the archive says, the result lies inside the destination:
//   - "\\?\", "\\.\", UNC and drive prefixes ("C:\x", "C:x") are dropped,
//   - leading separators are dropped, "." and ".." components are dropped,
//   - ":" (streams), "<>\"|?*" and control characters become "_", as does a
//     lead byte without a valid second byte,
//   - a component ending in "." or " " gets those characters turned into "_",
//   - reserved device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
//     CONOUT$, with or without an extension) get a leading "_",
//   - a component over 255 bytes or a path over 259 bytes is refused,
// and the full, normalised result is checked to start with the destination.
// Separator tests step over double-byte characters: 0x5C as a second byte is
// part of the character, not a backslash.
#include <cstddef>
#include <string>

// What had to be changed to make a name safe (a bit set).
enum ArcNameFix : unsigned {
    ArcFixRootDropped = 1u << 0,      // Leading "\" or "/".
    ArcFixPrefixDropped = 1u << 1,    // Drive letter, "\\?\", "\\.\" or UNC prefix.
    ArcFixDotsDropped = 1u << 2,      // "." or ".." components.
    ArcFixCharsReplaced = 1u << 3,    // ":" or another character Windows refuses.
    ArcFixDeviceRenamed = 1u << 4,    // A reserved device name.
    ArcFixTrailingRenamed = 1u << 5,  // Trailing dots or blanks.
};
// Every fix but dropping leading separators, which older archivers wrote for
// ordinary files: those names are hostile and the operation reports an error.
constexpr unsigned ArcHostileNameFixes = ~static_cast<unsigned>(ArcFixRootDropped);

enum class ArcPathStatus {
    Ok,
    Empty,    // Nothing of the name is left (for example "..\" or "/").
    TooLong,  // A component or the whole path is too long.
    Outside,  // The checked path did not lie inside the destination.
};

// The member name as a relative path with "\" separators, every component made
// safe as above; with keepFolders false only the last component. *fixes gets the
// changes made. Returns an empty text when nothing is left.
std::string ArcSafeRelativeName(const char* memberName, bool keepFolders, unsigned* fixes,
                                bool* tooLong);

// The full output path for a member: the destination's full path (the current
// folder when destination is empty), a backslash, and the safe relative name.
ArcPathStatus ArcMakeOutputPath(const char* destination, const char* memberName,
                                bool keepFolders, char* output, size_t capacity, unsigned* fixes);

// The destination's full path with a trailing backslash.
bool ArcFullFolderPath(const char* destination, char* output, size_t capacity);

// Creates every missing folder of `path` up to its last separator (all of it
// when it ends with one). Fails when a component exists as a file.
bool ArcCreateFoldersFor(const char* path);

// Short text for a report line that names the fixes ("renamed: stream", ...).
std::string ArcDescribeFixes(unsigned fixes);
