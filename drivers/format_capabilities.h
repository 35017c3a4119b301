#pragma once
#include "drivers/component_status.h"

// What each archive format can do with the outside components found at
// start-up. Every rule that offers, greys or refuses a command by format reads
// this one record: the command state of the main window and toolbar, the
// format buttons of the compression settings page, the self-extracting box
// and command, the offer to add to the open archive, the deletion of members,
// re-compression and the repair of CompressFormat at start-up.
struct FormatCapabilities {
    bool list;           // Archives of the format can be recognised, listed and extracted.
    bool test;           // The test command is offered (GCA, ACE and 777 answer that they cannot test).
    bool compress;       // New archives can be made.
    bool add;            // Files can be added to an open archive of the format.
    bool deleteMembers;  // Members can be deleted (LZH by its library, others by rebuilding).
    bool makeSfx;        // A self-extracting program can be made.
    bool recompressInto; // An archive can be re-compressed into the format.
    // The format itself has no deletion or re-compression (YZ1, GCA, NOA,
    // 777): asking for one answers with the "not supported" message.
    bool deleteUnsupported;
    bool recompressUnsupported;
    // The component named in the missing-component message when a new archive
    // cannot be made; "" for formats that are only read (ARJ, ISH, ACE).
    const char* creatingComponent;
};

// The record of one format for the given components; a FormatId outside 0 to
// 11 gives everything false, except that an archive listed by a plug-in (12)
// can be listed and extracted.
FormatCapabilities CapabilitiesOf(int formatId, const ComponentStatusRecord& components);
// The same for the components found at start-up.
FormatCapabilities CapabilitiesOf(int formatId);

// New archives of the format can be made with the components found at start-up.
bool CanCreateArchives(int formatId);

// Start-up repair of Settings.BehaviourSettings.CompressFormat: a format that
// cannot be made becomes the first that can (LZH, ZIP, CAB, RAR, TAR, YZ1,
// GCA, NOA, 777), or -1 when none can.
void ValidateCompressFormat();
