// The calls of the fuzz builds' <windows.h> stand-in (see windows.h).
#include "windows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const uint8_t* InputData = nullptr;
size_t InputSize = 0;
DWORD LastError = 0;

struct OpenFile {
    uint64_t position;
};

bool IsLead(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Days from 1601-01-01 to the given civil date.
int64_t DaysFrom1601(int year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 134774;  // 1970 -> 1601.
}

void CivilFromDays(int64_t days1601, int* year, unsigned* month, unsigned* day) {
    int64_t z = days1601 - 134774 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

uint64_t Ticks(const FILETIME* t) { return (static_cast<uint64_t>(t->dwHighDateTime) << 32) | t->dwLowDateTime; }
void SetTicks(FILETIME* t, uint64_t v) {
    t->dwLowDateTime = static_cast<DWORD>(v);
    t->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

}  // namespace

void FuzzSetInput(const uint8_t* data, size_t size) {
    InputData = data;
    InputSize = size;
}

HANDLE CreateFileA(LPCSTR, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if ((access & GENERIC_WRITE) || disposition != OPEN_EXISTING) {
        LastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    return new OpenFile{0};
}

HANDLE CreateFileW(LPCWSTR, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile) {
    return CreateFileA("", access, share, security, disposition, flags, templateFile);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* got, void*) {
    OpenFile* open = static_cast<OpenFile*>(file);
    uint64_t left = open->position < InputSize ? InputSize - open->position : 0;
    DWORD count = left < length ? static_cast<DWORD>(left) : length;
    if (count) memcpy(buffer, InputData + open->position, count);
    open->position += count;
    if (got) *got = count;
    return TRUE;
}

BOOL WriteFile(HANDLE, const void*, DWORD, DWORD* written, void*) {
    if (written) *written = 0;
    LastError = ERROR_ACCESS_DENIED;
    return FALSE;
}

BOOL CloseHandle(HANDLE handle) {
    delete static_cast<OpenFile*>(handle);
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) {
    OpenFile* open = static_cast<OpenFile*>(file);
    int64_t base = method == FILE_BEGIN ? 0 : method == FILE_CURRENT ? static_cast<int64_t>(open->position)
                                                                     : static_cast<int64_t>(InputSize);
    int64_t target = base + distance.QuadPart;
    if (target < 0) {
        LastError = 131;  // ERROR_NEGATIVE_SEEK
        return FALSE;
    }
    open->position = static_cast<uint64_t>(target);
    if (position) position->QuadPart = target;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE, LARGE_INTEGER* size) {
    size->QuadPart = static_cast<LONGLONG>(InputSize);
    return TRUE;
}

DWORD GetFileSize(HANDLE, DWORD* high) {
    if (high) *high = static_cast<DWORD>(static_cast<uint64_t>(InputSize) >> 32);
    return static_cast<DWORD>(InputSize);
}

BOOL SetEndOfFile(HANDLE) { return FALSE; }
BOOL FlushFileBuffers(HANDLE) { return TRUE; }
BOOL DeleteFileA(LPCSTR) { return FALSE; }
BOOL MoveFileExA(LPCSTR, LPCSTR, DWORD) { return FALSE; }
DWORD GetFileAttributesA(LPCSTR) {
    LastError = ERROR_FILE_NOT_FOUND;
    return INVALID_FILE_ATTRIBUTES;
}
BOOL SetFileAttributesA(LPCSTR, DWORD) { return FALSE; }
BOOL CreateDirectoryA(LPCSTR, void*) {
    LastError = ERROR_ACCESS_DENIED;
    return FALSE;
}
BOOL SetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*) { return FALSE; }

DWORD GetFullPathNameA(LPCSTR name, DWORD capacity, LPSTR buffer, LPSTR* filePart) {
    std::string full = name;
    bool absolute = full.size() >= 3 && full[1] == ':' && (full[2] == '\\' || full[2] == '/');
    if (!absolute) full = "C:\\fuzz\\" + full;
    if (full.size() + 1 > capacity) return static_cast<DWORD>(full.size() + 1);
    memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) *filePart = nullptr;
    return static_cast<DWORD>(full.size());
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD code) { LastError = code; }

// Shift-JIS is modelled, not converted: double-byte characters map one to one
// onto a block of BMP characters, which is all the parsers need to be exercised.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity) {
    const BYTE* p = reinterpret_cast<const BYTE*>(text);
    size_t n = length < 0 ? strlen(text) + 1 : static_cast<size_t>(length);
    std::u16string out;
    for (size_t i = 0; i < n;) {
        BYTE c = p[i];
        if (codePage == CP_UTF8) {
            uint32_t code = 0;
            size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
            bool bad = extra == 9 || i + extra >= n;
            if (!bad) {
                code = extra == 0 ? c : c & (0x3F >> extra);
                for (size_t k = 1; k <= extra; ++k) {
                    if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                        bad = true;
                        break;
                    }
                    code = (code << 6) | (p[i + k] & 0x3F);
                }
                if (!bad && (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
                             (extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
                             (extra == 3 && code < 0x10000)))
                    bad = true;
            }
            if (bad) {
                if (flags & MB_ERR_INVALID_CHARS) {
                    LastError = 1113;  // ERROR_NO_UNICODE_TRANSLATION
                    return 0;
                }
                out.push_back(0xFFFD);
                ++i;
                continue;
            }
            if (code >= 0x10000) {
                code -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(code));
            }
            i += extra + 1;
        } else if (IsLead(c)) {
            if (i + 1 >= n || p[i + 1] < 0x40 || p[i + 1] == 0x7F) {
                if (flags & MB_ERR_INVALID_CHARS) {
                    LastError = 1113;
                    return 0;
                }
                out.push_back(u'?');
                ++i;
                continue;
            }
            unsigned index = (c - 0x81u) * 192u + (p[i + 1] - 0x40u);
            out.push_back(static_cast<char16_t>(0x4E00 + index));
            i += 2;
        } else if (c >= 0xA1 && c <= 0xDF) {
            out.push_back(static_cast<char16_t>(0xFF61 + (c - 0xA1)));
            ++i;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    if (capacity == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(capacity)) {
        LastError = 122;  // ERROR_INSUFFICIENT_BUFFER
        return 0;
    }
    for (size_t i = 0; i < out.size(); ++i) wide[i] = out[i];
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int length, LPSTR text, int capacity, LPCSTR,
                        LPBOOL usedDefault) {
    size_t n = 0;
    if (length < 0) {
        while (wide[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(length);
    }
    std::string out;
    bool defaulted = false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(wide[i]) & 0xFFFF;
        if (codePage == CP_UTF8) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && (wide[i + 1] & 0xFC00) == 0xDC00) {
                c = 0x10000 + ((c - 0xD800) << 10) + ((wide[i + 1] & 0xFFFF) - 0xDC00);
                ++i;
            }
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (c >> 18)));
                out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            out.push_back(static_cast<char>(0xA1 + (c - 0xFF61)));
        } else if (c >= 0x4E00 && c < 0x4E00 + 124u * 192u) {
            unsigned index = c - 0x4E00;
            out.push_back(static_cast<char>(0x81 + index / 192));
            out.push_back(static_cast<char>(0x40 + index % 192));
        } else {
            out.push_back('?');
            defaulted = true;
        }
    }
    if (usedDefault) *usedDefault = defaulted ? TRUE : FALSE;
    if (capacity == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(capacity)) {
        LastError = 122;
        return 0;
    }
    memcpy(text, out.data(), out.size());
    return static_cast<int>(out.size());
}

BOOL IsDBCSLeadByte(BYTE c) { return IsLead(c); }
BOOL IsDBCSLeadByteEx(UINT, BYTE c) { return IsLead(c); }
UINT GetACP() { return 932; }

int CompareStringA(DWORD, DWORD flags, LPCSTR a, int aLength, LPCSTR b, int bLength) {
    size_t an = aLength < 0 ? strlen(a) : static_cast<size_t>(aLength);
    size_t bn = bLength < 0 ? strlen(b) : static_cast<size_t>(bLength);
    for (size_t i = 0; i < an && i < bn; ++i) {
        int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (flags & NORM_IGNORECASE) {
            if (x >= 'a' && x <= 'z') x -= 32;
            if (y >= 'a' && y <= 'z') y -= 32;
        }
        if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    return an == bn ? CSTR_EQUAL : an < bn ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareStringA(0, NORM_IGNORECASE, a, -1, b, -1) - 2; }

// Local time is UTC+9, as on a Japanese system.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    SetTicks(local, Ticks(utc) + 9ull * 3600 * 10000000);
    return TRUE;
}
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    uint64_t t = Ticks(local), shift = 9ull * 3600 * 10000000;
    SetTicks(utc, t > shift ? t - shift : 0);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system) {
    uint64_t t = Ticks(time);
    if (t >> 63) return FALSE;
    uint64_t seconds = t / 10000000;
    int year;
    unsigned month, day;
    CivilFromDays(static_cast<int64_t>(seconds / 86400), &year, &month, &day);
    if (year > 30827) return FALSE;
    system->wYear = static_cast<WORD>(year);
    system->wMonth = static_cast<WORD>(month);
    system->wDay = static_cast<WORD>(day);
    system->wDayOfWeek = static_cast<WORD>((seconds / 86400 + 1) % 7);
    system->wHour = static_cast<WORD>(seconds % 86400 / 3600);
    system->wMinute = static_cast<WORD>(seconds % 3600 / 60);
    system->wSecond = static_cast<WORD>(seconds % 60);
    system->wMilliseconds = static_cast<WORD>(t / 10000 % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* s, FILETIME* time) {
    if (s->wYear < 1601 || s->wYear > 30827 || s->wMonth < 1 || s->wMonth > 12 || s->wDay < 1 || s->wDay > 31 ||
        s->wHour > 23 || s->wMinute > 59 || s->wSecond > 59 || s->wMilliseconds > 999)
        return FALSE;
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (s->wYear % 4 == 0 && s->wYear % 100 != 0) || s->wYear % 400 == 0;
    if (s->wDay > lengths[s->wMonth - 1] + (s->wMonth == 2 && leap ? 1u : 0u)) return FALSE;
    int64_t days = DaysFrom1601(s->wYear, s->wMonth, s->wDay);
    uint64_t seconds = static_cast<uint64_t>(days) * 86400 + s->wHour * 3600u + s->wMinute * 60u + s->wSecond;
    SetTicks(time, seconds * 10000000 + s->wMilliseconds * 10000ull);
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* date, WORD* dosTime) {
    SYSTEMTIME s;
    if (!FileTimeToSystemTime(time, &s) || s.wYear < 1980 || s.wYear > 2107) return FALSE;
    *date = static_cast<WORD>(((s.wYear - 1980) << 9) | (s.wMonth << 5) | s.wDay);
    *dosTime = static_cast<WORD>((s.wHour << 11) | (s.wMinute << 5) | (s.wSecond / 2));
    return TRUE;
}

BOOL DosDateTimeToFileTime(WORD date, WORD dosTime, FILETIME* time) {
    SYSTEMTIME s = {};
    s.wYear = static_cast<WORD>(1980 + (date >> 9));
    s.wMonth = static_cast<WORD>((date >> 5) & 15);
    s.wDay = static_cast<WORD>(date & 31);
    s.wHour = static_cast<WORD>(dosTime >> 11);
    s.wMinute = static_cast<WORD>((dosTime >> 5) & 63);
    s.wSecond = static_cast<WORD>((dosTime & 31) * 2);
    return SystemTimeToFileTime(&s, time);
}

void GetSystemTimeAsFileTime(FILETIME* time) { SetTicks(time, 133000000000000000ull); }
DWORD GetTickCount() { return 0; }
DWORD GetEnvironmentVariableA(LPCSTR, LPSTR buffer, DWORD capacity) {
    if (capacity) buffer[0] = '\0';
    LastError = 203;  // ERROR_ENVVAR_NOT_FOUND
    return 0;
}

BOOL SystemTimeToTzSpecificLocalTime(const void*, const SYSTEMTIME* utc, SYSTEMTIME* local) {
    FILETIME time, shifted;
    if (!SystemTimeToFileTime(utc, &time)) return FALSE;
    FileTimeToLocalFileTime(&time, &shifted);
    return FileTimeToSystemTime(&shifted, local);
}

HANDLE FindFirstFileA(LPCSTR, WIN32_FIND_DATAA*) {
    LastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}
BOOL FindNextFileA(HANDLE, WIN32_FIND_DATAA*) { return FALSE; }
HANDLE FindFirstFileW(LPCWSTR, WIN32_FIND_DATAW*) {
    LastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}
BOOL FindNextFileW(HANDLE, WIN32_FIND_DATAW*) { return FALSE; }
DWORD GetShortPathNameW(LPCWSTR, LPWSTR, DWORD) {
    LastError = ERROR_FILE_NOT_FOUND;
    return 0;
}
int MessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT) { return 1; }
BOOL FindClose(HANDLE) { return TRUE; }
DWORD GetTempPathA(DWORD capacity, LPSTR buffer) { return GetFullPathNameA("C:\\temp\\", capacity, buffer, nullptr); }
UINT GetTempFileNameA(LPCSTR, LPCSTR, UINT, LPSTR) {
    LastError = ERROR_ACCESS_DENIED;
    return 0;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
    for (DWORD i = 0; i < length; ++i)
        if (text[i] >= L'a' && text[i] <= L'z') text[i] = static_cast<wchar_t>(text[i] - 32);
    return length;
}
DWORD CharUpperBuffA(LPSTR text, DWORD length) {
    for (DWORD i = 0; i < length; ++i) {
        if (IsLead(static_cast<BYTE>(text[i])) && i + 1 < length) {
            ++i;
            continue;
        }
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
    }
    return length;
}
LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT SendMessageTimeoutA(HWND, UINT, WPARAM, LPARAM, UINT, UINT, ULONG_PTR* result) {
    if (result) *result = 0;
    return 0;
}
UINT MapVirtualKeyA(UINT code, UINT) { return code & 0xFF; }
int GetKeyNameTextA(LONG, LPSTR buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return 0;
}
HACCEL CreateAcceleratorTableA(ACCEL*, int) { return nullptr; }
BOOL DestroyAcceleratorTable(HACCEL) { return TRUE; }
