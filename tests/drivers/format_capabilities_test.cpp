// The capability record: what each format offers for each set of components,
// and the start-up repair of the new-archive format that reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "drivers/format_capabilities.h"
#include "drivers/formats.h"
#include "settings/settings.h"

namespace {

ComponentStatusRecord With(std::initializer_list<ComponentId> present) {
    ComponentStatusRecord components = {};
    for (ComponentId id : present) components.entries[id].present = true;
    return components;
}

ComponentStatusRecord Everything() {
    ComponentStatusRecord components = {};
    for (ComponentEntry& entry : components.entries) entry.present = true;
    return components;
}

// One letter per capability, '-' where it is missing: List, Test, Compress,
// Add, Delete, Self-extracting, Re-compress into.
std::string Letters(const FormatCapabilities& caps) {
    std::string text = "LTCADSR";
    const bool flags[] = {caps.list, caps.test, caps.compress, caps.add, caps.deleteMembers, caps.makeSfx,
                          caps.recompressInto};
    for (size_t i = 0; i < text.size(); ++i)
        if (!flags[i]) text[i] = '-';
    return text;
}

TEST(FormatCapabilities, WhatEachFormatOffersWithTheComponentsPresent) {
    struct Row {
        const char* name;
        int format;
        ComponentStatusRecord components;
        const char* expected;
    } rows[] = {
        {"LZH, nothing", FormatLzh, With({}), "-------"},
        {"LZH, unlha32.dll", FormatLzh, With({ComponentUnlha32}), "LTCADSR"},
        {"ZIP, reader only", FormatZip, With({ComponentUnzip32}), "LT-----"},
        {"ZIP, Zip32j.dll without zip32.dll or Izip32j.dll", FormatZip,
         With({ComponentUnzip32, ComponentZip32j, ComponentSfx32gui}), "LT-----"},
        {"ZIP, zip32.dll without Zip32j.dll", FormatZip, With({ComponentUnzip32, ComponentZip32, ComponentSfx32gui}),
         "LT-----"},
        {"ZIP, Zip32j.dll and Izip32j.dll, no Sfx32gui.dat", FormatZip,
         With({ComponentUnzip32, ComponentZip32j, ComponentIzip32j}), "LTCAD-R"},
        {"ZIP, Zip32j.dll, zip32.dll and Sfx32gui.dat", FormatZip,
         With({ComponentUnzip32, ComponentZip32j, ComponentZip32, ComponentSfx32gui}), "LTCADSR"},
        {"CAB, cab32.dll", FormatCab, With({ComponentCab32}), "LTCADSR"},
        {"RAR, reader only", FormatRar, With({ComponentUnrar32, ComponentUnrarDll}), "LT-----"},
        {"RAR, Rar.exe without Default.sfx", FormatRar, With({ComponentUnrar32, ComponentRarExe}), "LTCAD-R"},
        {"RAR, Rar.exe and Default.sfx", FormatRar, With({ComponentUnrar32, ComponentRarExe, ComponentDefaultSfx}),
         "LTCADSR"},
        {"RAR, Rar.exe without reader", FormatRar, With({ComponentRarExe}), "--C---R"},
        {"TAR, tar32.dll", FormatTar, With({ComponentTar32}), "LTCAD-R"},
        {"ARJ, everything", FormatArj, Everything(), "LT-----"},
        {"ISH, everything", FormatIsh, Everything(), "LT-----"},
        {"ACE, everything", FormatAce, Everything(), "LT-----"},
        {"YZ1, yz1.dll", FormatYz1, With({ComponentYz1}), "LTC----"},
        {"YZ1, yz1.dll and Yzdec.exe", FormatYz1, With({ComponentYz1, ComponentYzdec}), "LTC--S-"},
        {"YZ1, Yzdec.exe alone", FormatYz1, With({ComponentYzdec}), "-------"},
        {"GCA, reader only", FormatGca, With({ComponentUngca32}), "LT-----"},
        {"GCA, reader and gcac.exe", FormatGca, With({ComponentUngca32, ComponentGcac}), "LTC----"},
        {"NOA, noa.dll", FormatNoa, With({ComponentNoa}), "LTC----"},
        {"777, 777.exe", Format777, With({Component777}), "LTC----"},
        {"777, nothing", Format777, With({}), "-------"},
        {"plug-in archive", FormatPlugin, Everything(), "L------"},
        {"outside the table", 13, Everything(), "-------"},
        {"negative", -1, Everything(), "-------"},
    };
    for (const Row& row : rows) EXPECT_EQ(Letters(CapabilitiesOf(row.format, row.components)), row.expected) << row.name;
}

TEST(FormatCapabilities, NoComponentOffersNothingAnywhere) {
    const ComponentStatusRecord none = {};
    for (int format = 0; format <= FormatPlugin; ++format) {
        FormatCapabilities caps = CapabilitiesOf(format, none);
        EXPECT_EQ(Letters(caps), format == FormatPlugin ? "L------" : "-------") << format;
    }
}

TEST(FormatCapabilities, RefusalsAndTheMissingMaker) {
    const ComponentStatusRecord none = {};
    struct Row {
        int format;
        bool unsupported;  // Deletion and re-compression answer "not supported".
        const char* maker;
    } rows[] = {
        {FormatLzh, false, "unlha32.dll"}, {FormatZip, false, "Zip32j.dll"}, {FormatCab, false, "cab32.dll"},
        {FormatRar, false, "Rar.exe"},     {FormatTar, false, "tar32.dll"},  {FormatArj, false, ""},
        {FormatIsh, false, ""},            {FormatYz1, true, "yz1.dll"},     {FormatAce, false, ""},
        {FormatGca, true, "gcac.exe"},     {FormatNoa, true, "noa.dll"},     {Format777, true, "777.exe"},
    };
    for (const Row& row : rows) {
        FormatCapabilities caps = CapabilitiesOf(row.format, none);
        EXPECT_EQ(caps.deleteUnsupported, row.unsupported) << row.format;
        EXPECT_EQ(caps.recompressUnsupported, row.unsupported) << row.format;
        EXPECT_STREQ(caps.creatingComponent, row.maker) << row.format;
    }
    // Zip32j.dll present: what is still missing is its companion.
    ComponentStatusRecord zipj = With({ComponentZip32j});
    EXPECT_STREQ(CapabilitiesOf(FormatZip, zipj).creatingComponent, "zip32.dll");
    // Everything there: even the never-deleted formats stay refused.
    EXPECT_TRUE(CapabilitiesOf(FormatYz1, Everything()).recompressUnsupported);
    EXPECT_FALSE(CapabilitiesOf(FormatYz1, Everything()).recompressInto);
}

class CompressFormatRepair : public ::testing::Test {
protected:
    void TearDown() override { memset(&ComponentStatus, 0, sizeof ComponentStatus); }
};

TEST_F(CompressFormatRepair, UnavailableOrReadOnlyFormatsBecomeTheFirstAvailableOne) {
    struct Row {
        const char* name;
        int stored;
        ComponentStatusRecord present;
        int expected;
    } rows[] = {
        {"nothing installed", FormatLzh, With({}), -1},
        {"none chosen, LZH available", -1, With({ComponentUnlha32, ComponentZip32}), FormatLzh},
        {"ARJ cannot create", FormatArj, With({ComponentUnarj32j, ComponentZip32j, ComponentZip32}), FormatZip},
        {"ISH cannot create", FormatIsh, With({ComponentIsh32, ComponentTar32}), FormatTar},
        {"ACE cannot create", FormatAce, With({ComponentUnace, ComponentNoa}), FormatNoa},
        {"ZIP needs Zip32j.dll and zip32.dll or Izip32j.dll", FormatZip, With({ComponentUnzip32, ComponentZip32j}), -1},
        {"ZIP by Zip32j.dll and Izip32j.dll", FormatZip, With({ComponentZip32j, ComponentIzip32j}), FormatZip},
        {"chosen format missing", FormatZip, With({ComponentUnlha32}), FormatLzh},
        {"RAR is made by the console archiver", FormatRar, With({ComponentRarExe}), FormatRar},
        {"RAR reader alone is not enough", FormatRar, With({ComponentUnrar32, ComponentGcac}), FormatGca},
        {"chosen and available stays", Format777, With({ComponentUnlha32, Component777}), Format777},
        {"YZ1 before GCA", -1, With({ComponentGcac, ComponentYz1}), FormatYz1},
        {"CAB before RAR", -1, With({ComponentRarExe, ComponentCab32}), FormatCab},
        {"plug-in format", FormatPlugin, With({ComponentCab32}), FormatCab},
        {"outside the table", 100, With({}), -1},
    };
    for (const Row& row : rows) {
        ComponentStatus = row.present;
        Settings.BehaviourSettings.CompressFormat = (int8_t)row.stored;
        ValidateCompressFormat();
        EXPECT_EQ(Settings.BehaviourSettings.CompressFormat, row.expected) << row.name;
    }
}

}  // namespace
