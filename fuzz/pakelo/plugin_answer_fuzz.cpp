// A plug-in's answers on any bytes: the member records it writes into the
// entry table (names not trusted to end), and the checks that decide which of
// those names may be handed back to it for an extraction.
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/plugin_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t destinationLength = data[0];
    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    size_t count = left / sizeof(ArchiveEntry) + 1;
    if (count > 8) count = 8;
    std::vector<ArchiveEntry> entries(count);
    memset(entries.data(), 0, count * sizeof(ArchiveEntry));
    memcpy(entries.data(), rest, left < count * sizeof(ArchiveEntry) ? left : count * sizeof(ArchiveEntry));
    // Pakelo ends every name the plug-in wrote before it uses it.
    for (ArchiveEntry& entry : entries) entry.fileName[sizeof entry.fileName - 1] = '\0';
    for (const ArchiveEntry& entry : entries) {
        PluginNameStaysInside(entry.fileName, destinationLength);
        MemberListNames("\"a.txt\" \"dir/*.*\" ", entry.fileName);
        MemberListNames(entries[0].fileName, entry.fileName);
    }
    std::string destination(destinationLength ? destinationLength : 1, 'd');
    destination.back() = '\\';
    PluginExtractPlan plan;
    PlanPluginExtraction(entries.data(), static_cast<int>(count), destination.c_str(), "*.*", 1024, &plan);
    PlanPluginExtraction(entries.data(), static_cast<int>(count), destination.c_str(), entries[0].fileName, 64, &plan);
    return 0;
}
