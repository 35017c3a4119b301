#pragma once
// Command, control and resource numbers of Pakelo.exe, grouped by menu and dialog.
