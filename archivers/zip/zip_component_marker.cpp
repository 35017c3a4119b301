// Izip32j.dll and Zcrypt32.dll: the ZIP encryption and self-extracting support
// lives in Zip32j.dll and unzip32.dll; these libraries exist so that a caller
// that looks for them finds the support present. They report their version.
#include <windows.h>

#include "archivers/common/exports.h"

#ifndef ZIP_COMPONENT_NAME
#error ZIP_COMPONENT_NAME names the library
#endif

extern "C" WORD WINAPI ZipComponentVersion() {
    return ArcExportGetVersion(ZIP_COMPONENT_NAME "Version", 100);
}
