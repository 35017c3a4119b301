/* Gives back, when a library is unloaded, the thread-local storage indexes
 * that were taken while it was loaded.
 *
 * The thread support that the C++ runtime links statically into every library
 * takes a TlsAlloc index when the library first needs one (the 32-bit build
 * does so as soon as the library is loaded) and never frees it. A process that
 * loads and frees a library for each operation, as Pakelo does with the
 * archiver libraries and the shell does with Instoro.pkx, loses one of its
 * 1088 indexes per load; when they are gone, the runtime aborts the process
 * in the middle of the next load.
 *
 * The library's calls to TlsAlloc go through the import slot defined here,
 * which notes every index it hands out. A TLS callback that runs after the
 * runtime's own unload work frees them when the library is unloaded while the
 * process goes on. At process exit nothing is freed: the process ends anyway.
 *
 * This file is compiled into every library of the build (see the top-level
 * CMakeLists.txt); it must come before the system libraries on the link line,
 * which an object of the target does. */
#include <windows.h>

/* A library takes one index; a few more cost nothing. */
#define RECORDED_INDEXES 16

static DWORD recorded[RECORDED_INDEXES];
static volatile LONG recordedCount;

typedef DWORD(WINAPI *TlsAllocFunction)(void);

static DWORD WINAPI RecordingTlsAlloc(void) {
    static TlsAllocFunction systemTlsAlloc;
    if (!systemTlsAlloc) {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        systemTlsAlloc = kernel ? (TlsAllocFunction)(void (*)(void))GetProcAddress(kernel, "TlsAlloc") : NULL;
    }
    DWORD index = systemTlsAlloc ? systemTlsAlloc() : TLS_OUT_OF_INDEXES;
    if (index != TLS_OUT_OF_INDEXES) {
        LONG slot = InterlockedIncrement(&recordedCount) - 1;
        /* Beyond the record the index is kept for the process, as before. */
        if (slot < RECORDED_INDEXES) recorded[slot] = index;
    }
    return index;
}

/* The import slot the compiler's calls to TlsAlloc read (their name differs
 * between the two pointer sizes). Defined here, it takes the place of the one
 * from kernel32's import library. */
#ifdef _WIN64
#define TLS_ALLOC_IMPORT "__imp_TlsAlloc"
#else
#define TLS_ALLOC_IMPORT "__imp__TlsAlloc@0"
#endif
TlsAllocFunction TlsAllocImportSlot __asm__(TLS_ALLOC_IMPORT) __attribute__((used)) = RecordingTlsAlloc;

static void NTAPI ReleaseRecordedIndexes(PVOID module, DWORD reason, PVOID reserved) {
    (void)module;
    /* A null `reserved` means FreeLibrary; otherwise the process is ending. */
    if (reason != DLL_PROCESS_DETACH || reserved != NULL) return;
    LONG count = recordedCount;
    if (count > RECORDED_INDEXES) count = RECORDED_INDEXES;
    for (LONG i = 0; i < count; ++i) TlsFree(recorded[i]);
    recordedCount = 0;
}

/* TLS callbacks run in the order of their section names: .CRT$XLY comes after
 * the runtime's thread support (.CRT$XLF), so its unload work is done when the
 * indexes go. Referring to _tls_used makes the linker keep the TLS directory
 * that lists the callbacks. */
extern const IMAGE_TLS_DIRECTORY _tls_used;
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK ReleaseRecordedIndexesCallback =
    ReleaseRecordedIndexes;
__attribute__((used)) static const void* const KeepTlsDirectory = &_tls_used;
