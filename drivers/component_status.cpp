#include "drivers/component_status.h"

#include "common/text.h"

ComponentStatusRecord ComponentStatus;

const char ComponentFoundText[] = "OK!!";
const char ComponentAbsentText[] = "----";

const char* ComponentFileName(ComponentId id) {
    static const char* const names[ComponentCount] = {
        "unlha32.dll", "unzip32.dll", "Zip32j.dll", "Sfx32gui.dat", "zip32.dll", "Izip32j.dll",
        "Zcrypt32.dll", "cab32.dll", "unrar32.dll", "Unrar.dll", "Rar.exe", "Default.sfx",
        "tar32.dll", "unarj32j.dll", "ish32.dll", "yz1.dll", "Yzdec.exe", "unace.dll",
        "ungca32.dll", "gcac.exe", "noa.dll", "777.exe"};
    return (id >= 0 && id < ComponentCount) ? names[id] : "";
}

const char* ComponentVersionText(ComponentId id) {
    if (id < 0 || id >= ComponentCount || !ComponentStatus.entries[id].present) return ComponentAbsentText;
    return ComponentStatus.entries[id].version;
}

void MarkComponentPresent(ComponentId id, const char* versionText) {
    if (id < 0 || id >= ComponentCount) return;
    ComponentStatus.entries[id].present = true;
    CopyText(ComponentStatus.entries[id].version, versionText);
}

void MarkComponentAbsent(ComponentId id) {
    if (id < 0 || id >= ComponentCount) return;
    ComponentStatus.entries[id].present = false;
    ComponentStatus.entries[id].version[0] = '\0';
}

void FormatArchiverVersion(unsigned version, char* destination, size_t capacity) {
    char digits[16];
    FormatText(digits, sizeof digits, "%03u", version & 0xFFFFu);
    char first[2] = {digits[0], '\0'};
    CopyText(destination, capacity, first);
    AppendText(destination, capacity, ".");
    AppendText(destination, capacity, digits + 1);
}

void FormatZipjVersion(unsigned version, char* destination, size_t capacity) {
    version &= 0xFFFFu;
    FormatText(destination, capacity, "%u.%u%u", version / 100, (version % 100) / 10, version % 10);
}

void FormatZpVersion(unsigned major, unsigned minor, unsigned patch, char* destination,
                     size_t capacity) {
    FormatText(destination, capacity, "%u.%u%u", major, minor, patch);
}
