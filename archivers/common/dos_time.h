#pragma once
// Time stamps between the forms archives use: MS-DOS date and time (local
// time, two-second steps), Unix time (seconds since 1970, UTC) and FILETIME.
#include <windows.h>

#include <cstdint>

FILETIME ArcUnixTimeToFileTime(int64_t unixTime);
int64_t ArcFileTimeToUnixTime(const FILETIME& fileTime);
// UTC FILETIME to local MS-DOS date and time; false when out of the DOS range
// (date and time are then 0).
bool ArcFileTimeToDos(const FILETIME& fileTime, uint16_t* date, uint16_t* time);
// Local MS-DOS date and time to UTC FILETIME; false for an impossible value.
bool ArcDosToFileTime(uint16_t date, uint16_t time, FILETIME* fileTime);
