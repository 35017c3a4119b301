// Commands that write: creating a cabinet (or a set) and making a
// self-extracting program.
#include "archivers/cab/cab_commands.h"

int CabAddCommand(const ArcCommand&, ArcReport* report) {
    ArcReportLine(report, "Creating cabinets is not available yet.");
    return ArcErrorNotSupported;
}

int CabMakeSfxCommand(const ArcCommand&, ArcReport* report) {
    ArcReportLine(report, "Self-extracting cabinets are not available yet.");
    return ArcErrorNotSupported;
}
