#include "archivers/common/dos_time.h"

namespace {
constexpr int64_t UnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns steps.
}

FILETIME ArcUnixTimeToFileTime(int64_t unixTime) {
    // Clamp so that the product neither overflows nor goes before 1601.
    if (unixTime < -11644473600LL) unixTime = -11644473600LL;
    if (unixTime > 900000000000LL) unixTime = 900000000000LL;
    uint64_t value = static_cast<uint64_t>(unixTime * 10000000LL + UnixEpochInFileTime);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(value);
    result.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return result;
}

int64_t ArcFileTimeToUnixTime(const FILETIME& fileTime) {
    int64_t value = static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) |
                                         fileTime.dwLowDateTime);
    return (value - UnixEpochInFileTime) / 10000000LL;
}

bool ArcFileTimeToDos(const FILETIME& fileTime, uint16_t* date, uint16_t* time) {
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    if (!FileTimeToLocalFileTime(&fileTime, &local) || !FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
        *date = 0;
        *time = 0;
        return false;
    }
    *date = dosDate;
    *time = dosTime;
    return true;
}

bool ArcDosToFileTime(uint16_t date, uint16_t time, FILETIME* fileTime) {
    FILETIME local;
    if (!DosDateTimeToFileTime(date, time, &local)) return false;
    return LocalFileTimeToFileTime(&local, fileTime) != 0;
}
