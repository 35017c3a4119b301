// Pakelo's configuration files on any bytes: the first byte chooses the file
// (Pakelo.cfg, Pakelo.his, Pakelo.key, Pakelo.tob), the rest is its content.
// Each is loaded as at start-up, and what was loaded is used the way the
// program uses it next (repaired settings, the key accelerators, the toolbar).
#include <cstdint>

#include "settings/history_file.h"
#include "settings/key_table.h"
#include "settings/settings.h"
#include "settings/settings_repair.h"
#include "settings/toolbar_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzSetInput(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            LoadSettings();
            break;
        case 1:
            LoadHistory();
            HistoryShownCount();
            break;
        case 2:
            LoadKeyTable();
            RebuildKeyAccelerators();
            break;
        case 3: {
            ToolbarLayout layout;
            ParseToolbarLayout(data + 1, size - 1, &layout);
            break;
        }
    }
    return 0;
}
