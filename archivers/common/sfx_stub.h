#pragma once
// The self-extracting program a library puts in front of an archive, kept as
// resource 101 (RCDATA) of the library itself.
#include <cstdint>
#include <vector>

#define ARC_SFX_RESOURCE_TYPE 10  /* RT_RCDATA */
#define ARC_SFX_RESOURCE_NAME 101

// The program's bytes from the resources of the library this kit is linked
// into; false when it is missing or too small to be a program.
bool ArcLoadSfxStub(std::vector<uint8_t>* stub);
