#pragma once

// True when the test runs under Wine (ntdll exports wine_get_version), for the
// few cases where Wine is known to behave differently from Windows; each such
// case says why where it asks.
bool RunningUnderWine();
