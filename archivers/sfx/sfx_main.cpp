// The self-extracting LZH program: the common frame with unlha32's extraction.
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/command_line.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/report.h"
#include "archivers/sfx/sfx_program.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

int Extract(const std::string& program, const std::string& folder, std::string* reportText) {
    ArcCommand command;
    command.command = 'x';
    command.switches = {"-a1"};
    command.archive = program;
    command.destination = folder;
    if (!ArcEndsWithSeparator(command.destination.c_str())) command.destination += '\\';
    command.allMembers = true;
    std::vector<char> buffer(65536, '\0');
    ArcReport report;
    ArcBeginReport(&report, buffer.data(), static_cast<unsigned long>(buffer.size()));
    int result = UnlhaExtract(command, &report);
    *reportText = buffer.data();
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunSelfExtractor(instance, Extract); }
