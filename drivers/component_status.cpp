#include "drivers/component_status.h"

ComponentStatusRecord ComponentStatus;

const char* ComponentFileName(ComponentId id) {
    static const char* const names[ComponentCount] = {
        "unlha32.dll", "unzip32.dll", "Zip32j.dll", "Sfx32gui.dat", "zip32.dll", "Izip32j.dll",
        "Zcrypt32.dll", "cab32.dll", "unrar32.dll", "Unrar.dll", "Rar.exe", "Default.sfx",
        "tar32.dll", "unarj32j.dll", "ish32.dll", "yz1.dll", "Yzdec.exe", "unace.dll",
        "ungca32.dll", "gcac.exe", "noa.dll", "777.exe"};
    return (id >= 0 && id < ComponentCount) ? names[id] : "";
}
