// The command function's switches: the usual tar letters, bundled or apart
// ("-xvf", "-cvfz", "-t -v -f"), and --use-directory=0/1.
#include <cstring>
#include <string>

#include "archivers/common/progress_window.h"
#include "archivers/tar/tar_commands.h"

namespace {

struct TarSwitches {
    char operation = 0;  // 'x', 'c' or 't'.
    bool verbose = false;
    bool gzip = false;
    bool keepFolders = true;
    const char* refusedCompression = nullptr;
};

bool SetOperation(TarSwitches* switches, char letter, ArcReport* report) {
    if (switches->operation != 0 && switches->operation != letter) {
        ArcReportLine(report, "error: only one of -x, -c and -t may be given");
        return false;
    }
    switches->operation = letter;
    return true;
}

bool ParseSwitches(const ArcCommand& command, TarSwitches* switches, ArcReport* report) {
    for (const std::string& value : command.switches) {
        if (value.compare(0, 2, "--") == 0) {
            if (value == "--use-directory=1") switches->keepFolders = true;
            else if (value == "--use-directory=0") switches->keepFolders = false;
            else if (value == "--gzip") switches->gzip = true;
            else if (value == "--extract" || value == "--get") {
                if (!SetOperation(switches, 'x', report)) return false;
            } else if (value == "--create") {
                if (!SetOperation(switches, 'c', report)) return false;
            } else if (value == "--list") {
                if (!SetOperation(switches, 't', report)) return false;
            } else if (value == "--verbose") switches->verbose = true;
            else {
                ArcReportLine(report, "error: unknown switch %s", value.c_str());
                return false;
            }
            continue;
        }
        for (size_t i = 1; i < value.size(); ++i) {
            char letter = value[i];
            switch (letter) {
                case 'x':
                case 'c':
                case 't':
                    if (!SetOperation(switches, letter, report)) return false;
                    break;
                case 'v': switches->verbose = true; break;
                case 'z': switches->gzip = true; break;
                case 'f':  // The archive is the first name, always.
                case 'p':  // Modes are kept as far as Windows has them anyway.
                case 'o': break;
                case 'j': switches->refusedCompression = "bzip2"; break;
                case 'J': switches->refusedCompression = "xz"; break;
                case 'Z': switches->refusedCompression = "compress"; break;
                default:
                    ArcReportLine(report, "error: unknown switch %c in %s", letter, value.c_str());
                    return false;
            }
        }
    }
    if (switches->operation == 0) {
        ArcReportLine(report, "error: the command needs -x, -c or -t");
        return false;
    }
    return true;
}

}  // namespace

int TarRunCommand(HWND owner, const char* commandLine, char* output, DWORD outputSize) {
    ArcReport report;
    ArcCommand command;
    if (!ArcBeginCommand(commandLine, ArcCommandSyntax::SwitchesOnly, "error: ", output, outputSize, &report, &command))
        return ArcErrorCommand;
    TarSwitches switches;
    if (!ParseSwitches(command, &switches, &report)) return ArcErrorCommand;
    if (switches.refusedCompression) {
        ArcReportLine(&report, "error: %s compression is not available in this library (plain and gzip only)",
                      switches.refusedCompression);
        return ArcErrorNotSupported;
    }
    switch (switches.operation) {
        case 'x': {
            ArcTakeDestinationFolder(&command);
            TarExtractOptions options;
            options.keepFolders = switches.keepFolders;
            options.verbose = switches.verbose;
            ArcBeginProgress(owner, "解凍しています");
            return ArcEndProgress(TarExtract(command, options, &report), &report);
        }
        case 't':
            return TarListContents(command, switches.verbose, &report);
        default: {
            TarCreateOptions options;
            options.gzip = switches.gzip;
            options.verbose = switches.verbose;
            ArcBeginProgress(owner, "圧縮しています");
            return ArcEndProgress(TarCreate(command, options, &report), &report);
        }
    }
}
