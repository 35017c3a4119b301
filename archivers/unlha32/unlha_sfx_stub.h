#pragma once
// The self-extracting program that `s` puts in front of an archive, kept as a
// resource of unlha32.dll.
#include <cstdint>
#include <vector>

// Resource type and name of the program inside the library.
#define UNLHA_SFX_RESOURCE_TYPE 10  /* RT_RCDATA */
#define UNLHA_SFX_RESOURCE_NAME 101

bool UnlhaLoadSfxStub(std::vector<uint8_t>* stub);
