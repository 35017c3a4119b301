// The self-extracting cabinet program: the common frame with cab32's
// extraction. The cabinet follows the program's image in the same file.
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/cab/cab_commands.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/report.h"
#include "archivers/sfx/sfx_program.h"

namespace {

int Extract(const std::string& program, const std::string& folder, std::string* reportText) {
    ArcCommand command;
    command.switches = {"-x"};
    command.archive = program;
    command.destination = folder;
    if (!ArcEndsWithSeparator(command.destination.c_str())) command.destination += '\\';
    command.allMembers = true;
    std::vector<char> buffer(65536, '\0');
    ArcReport report;
    ArcBeginReport(&report, buffer.data(), static_cast<unsigned long>(buffer.size()));
    int result = CabExtractCommand(command, &report);
    *reportText = buffer.data();
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunSelfExtractor(instance, Extract); }
