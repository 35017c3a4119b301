#pragma once

// True when the test runs under Wine (ntdll exports wine_get_version), for the
// few cases where Wine is known to behave differently from Windows; each such
// case says why where it asks.
bool RunningUnderWine();

// Forgets the folders the common file dialogs remember per program name. The
// 32-bit and 64-bit test programs share one Wine prefix and their names, so a
// dialog without a start folder would otherwise open where the other build's
// run left it.
void ForgetFileDialogHistory();
