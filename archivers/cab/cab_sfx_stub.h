#pragma once
// The self-extracting program that -f puts in front of a cabinet, kept as a
// resource of cab32.dll.
#include <cstdint>
#include <vector>

#define CAB_SFX_RESOURCE_TYPE 10  /* RT_RCDATA */
#define CAB_SFX_RESOURCE_NAME 101

bool CabLoadSfxStub(std::vector<uint8_t>* stub);
