#include "drivers/format_capabilities.h"

#include "drivers/formats.h"
#include "settings/settings.h"

static bool Has(const ComponentStatusRecord& components, ComponentId id) {
    return components.entries[id].present;
}

// The component that reads archives of the format (777: the console tool,
// without which its archives are not even recognised).
static bool CanRead(int formatId, const ComponentStatusRecord& c) {
    switch (formatId) {
    case FormatLzh: return Has(c, ComponentUnlha32);
    case FormatZip: return Has(c, ComponentUnzip32);
    case FormatCab: return Has(c, ComponentCab32);
    case FormatRar: return Has(c, ComponentUnrar32);
    case FormatTar: return Has(c, ComponentTar32);
    case FormatArj: return Has(c, ComponentUnarj32j);
    case FormatIsh: return Has(c, ComponentIsh32);
    case FormatYz1: return Has(c, ComponentYz1);
    case FormatAce: return Has(c, ComponentUnace);
    case FormatGca: return Has(c, ComponentUngca32);
    case FormatNoa: return Has(c, ComponentNoa);
    case Format777: return Has(c, Component777);
    }
    return false;
}

// Whether new archives can be made; *missing names what is lacking.
static bool CanMake(int formatId, const ComponentStatusRecord& c, const char** missing) {
    struct Maker {
        ComponentId component;
        const char* name;
    };
    *missing = "";
    switch (formatId) {
    case FormatZip:
        // Zip32j.dll does the work and needs zip32.dll or Izip32j.dll beside it.
        if (!Has(c, ComponentZip32j)) {
            *missing = "Zip32j.dll";
            return false;
        }
        if (!Has(c, ComponentZip32) && !Has(c, ComponentIzip32j)) {
            *missing = "zip32.dll";
            return false;
        }
        return true;
    case FormatArj:
    case FormatIsh:
    case FormatAce:
        return false;
    }
    static const Maker makers[DriverCount] = {
        {ComponentUnlha32, "unlha32.dll"}, {ComponentZip32j, "Zip32j.dll"}, {ComponentCab32, "cab32.dll"},
        {ComponentRarExe, "Rar.exe"},      {ComponentTar32, "tar32.dll"},   {ComponentUnarj32j, ""},
        {ComponentIsh32, ""},              {ComponentYz1, "yz1.dll"},       {ComponentUnace, ""},
        {ComponentGcac, "gcac.exe"},       {ComponentNoa, "noa.dll"},       {Component777, "777.exe"},
    };
    if (formatId < 0 || formatId >= DriverCount) return false;
    if (Has(c, makers[formatId].component)) return true;
    *missing = makers[formatId].name;
    return false;
}

static bool SelfExtractingPossible(int formatId, const ComponentStatusRecord& c) {
    switch (formatId) {
    case FormatLzh: return Has(c, ComponentUnlha32);
    case FormatCab: return Has(c, ComponentCab32);
    case FormatZip:
        // Zip32j.dll makes the program from Sfx32gui.dat.
        return Has(c, ComponentZip32j) && Has(c, ComponentSfx32gui) &&
               (Has(c, ComponentZip32) || Has(c, ComponentIzip32j));
    case FormatRar: return Has(c, ComponentRarExe) && Has(c, ComponentDefaultSfx);
    case FormatYz1: return Has(c, ComponentYz1) && Has(c, ComponentYzdec);
    }
    return false;
}

FormatCapabilities CapabilitiesOf(int formatId, const ComponentStatusRecord& components) {
    FormatCapabilities caps = {};
    caps.creatingComponent = "";
    if (formatId == FormatPlugin) {
        caps.list = true;  // The plug-in lists and extracts; nothing else is offered.
        return caps;
    }
    if (formatId < 0 || formatId >= DriverCount) return caps;
    caps.list = CanRead(formatId, components);
    caps.test = caps.list;
    caps.compress = CanMake(formatId, components, &caps.creatingComponent);
    const bool rebuildable = formatId == FormatZip || formatId == FormatCab || formatId == FormatRar ||
                             formatId == FormatTar;
    caps.add = caps.list && caps.compress && (formatId == FormatLzh || rebuildable);
    // LZH deletes through its library; the others are extracted, thinned out
    // and made again, which needs both reading and making.
    caps.deleteMembers = formatId == FormatLzh ? caps.list : (rebuildable && caps.list && caps.compress);
    caps.makeSfx = SelfExtractingPossible(formatId, components);
    const bool onlyNew = formatId == FormatYz1 || formatId == FormatGca || formatId == FormatNoa ||
                         formatId == Format777;
    caps.deleteUnsupported = onlyNew;
    caps.recompressUnsupported = onlyNew;
    caps.recompressInto = caps.compress && !onlyNew;
    return caps;
}

FormatCapabilities CapabilitiesOf(int formatId) { return CapabilitiesOf(formatId, ComponentStatus); }

bool CanCreateArchives(int formatId) { return CapabilitiesOf(formatId).compress; }

void ValidateCompressFormat() {
    int8_t& format = Settings.BehaviourSettings.CompressFormat;
    if (CanCreateArchives(format)) return;
    format = -1;
    for (int candidate = 0; candidate < DriverCount; ++candidate) {
        if (CanCreateArchives(candidate)) {
            format = (int8_t)candidate;
            return;
        }
    }
}
