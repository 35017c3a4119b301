// The "送る" pop-up stays empty until the SendTo targets are listed.
#include "app/send_to_menu.h"

void BuildSendToMenu(HMENU) {}
