#pragma once
// The self-extracting program a library puts in front of an archive, kept as
// resource 101 (RCDATA) of the library itself.
#include <cstdint>
#include <string>
#include <vector>

#define ARC_SFX_RESOURCE_TYPE 10  /* RT_RCDATA */
#define ARC_SFX_RESOURCE_NAME 101

// The program's bytes from the resources of the library this kit is linked
// into; false when it is missing or too small to be a program.
bool ArcLoadSfxStub(std::vector<uint8_t>* stub);

struct ArcCommand;
struct ArcReport;

// The first steps of a command that writes a self-extracting program: the
// archive must be sound (`damage` empty), the program is loaded from the
// library's resources into *stub, and *program is
// <destination, or the archive's folder><archive name without extension>.exe
// with its folder created. ArcOk, or the error (reported).
int ArcBeginSfx(const ArcCommand& command, const std::string& damage, std::vector<uint8_t>* stub,
                std::string* program, ArcReport* report);
