#include <cstring>

#include "common/file_utils.h"
#include "common/path_utils.h"
#include "drivers/archive_driver.h"

int DetectFormatByExtension(const char* path) {
    // An empty file is no archive of any format; a file that cannot be opened
    // is left to the driver.
    if (FileSize32(path) == 0) return -1;
    char extension[6] = "";
    GetExtension(path, extension, sizeof extension);
    for (int format = 0; format < DriverCount; ++format)
        if (strcmp(extension, FormatExtension(format)) == 0) return format;
    return -1;
}

int DetectFormatByContent(const char* path, int32_t checkMode) {
    if (FileSize32(path) == 0) return -1;
    for (int format = 0; format < DriverCount; ++format)
        if (DriverTable[format] && DriverTable[format]->Check(path, checkMode)) return format;
    return -1;
}
