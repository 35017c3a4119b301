#pragma once
#include <cstdint>

#include "settings/settings.h"

// Puts every value read from a damaged or hand-edited settings file back into
// its range, so that no later use can index outside a table or a field:
// out-of-range choices get their defaults, flags become 0 or 1, a column order
// that is not a permutation becomes the identity, strings are terminated.
void RepairSettings(SettingsRecord* record);
