// The self-extracting cabinet program: the common frame with cab32's
// extraction. The cabinet follows the program's image in the same file.
#include <windows.h>

#include "archivers/cab/cab_commands.h"
#include "archivers/sfx/sfx_program.h"

namespace {

int Extract(const std::string& program, const std::string& folder, std::string* report) {
    return SfxExtractAll(CabExtractCommand, 0, {"-x"}, program, folder, report);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunSelfExtractor(instance, Extract); }
