#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "drivers/archive_entry.h"

// A plug-in writes the files itself, by the names it listed, so those names are
// outside input that Pakelo cannot rewrite: members whose names could lead
// outside the destination are kept away from the plug-in instead.

// Whether a member name, appended to a destination folder of the given length,
// stays inside it and names an ordinary file: no "." or ".." component, no
// drive, UNC or device prefix, no ':' (streams), no character Windows refuses,
// no component ending in a dot or a blank, no reserved device name, a complete
// double-byte character at every lead byte, and a whole path below 260 bytes.
// One leading separator is allowed: extraction moves such rooted members into
// the destination afterwards.
bool PluginNameStaysInside(const char* name, size_t destinationLength);

// Whether a member list as ExtractMembers passes it ("*.*", quoted names each
// followed by a blank, or a quoted "folder/*.*") names the member. "\" and "/"
// are the same separator, a leading separator does not count, ASCII letters
// match in either case and double-byte characters byte for byte.
bool MemberListNames(const char* memberList, const char* memberName);

// What to hand a plug-in for one extraction.
struct PluginExtractPlan {
    // The chosen members with unsafe names; empty when the list can go as it is.
    std::vector<std::string> leftOut;
    // Otherwise the safe chosen members as member lists of quoted names, each
    // list below `listCapacity` bytes (a plug-in may copy the list into a
    // buffer of the size Pakelo's own lists keep to). Empty when no chosen
    // member is safe.
    std::vector<std::string> lists;
};
void PlanPluginExtraction(const ArchiveEntry* entries, int count, const char* destination,
                          const char* memberList, size_t listCapacity, PluginExtractPlan* plan);
