// The self-extracting LZH program: the common frame with unlha32's extraction.
#include <windows.h>

#include "archivers/sfx/sfx_program.h"
#include "archivers/unlha32/unlha_commands.h"

namespace {

int Extract(const std::string& program, const std::string& folder, std::string* report) {
    return SfxExtractAll(UnlhaExtract, 'x', {"-a1"}, program, folder, report);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunSelfExtractor(instance, Extract); }
