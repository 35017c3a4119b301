// The exported entry points of Instoro.pkx: the library's entry routine, the
// four functions of an in-process COM server and the setup entry point that
// Pakelo calls. Each hands over to the code in shellext/ and setup/.
#include <windows.h>
#include <olectl.h>

#include "setup/library_state.h"
#include "setup/registration.h"
#include "setup/setup_entry.h"
#include "shellext/class_factory.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    InitialiseLibraryState(module);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID riid, LPVOID* object) {
    return GetShelltyClassObject(classId, riid, object);
}

STDAPI DllCanUnloadNow() { return CanUnloadShellty(); }

// The server registers itself under the path of this very file: a process
// such as regsvr32 that loads it from elsewhere has another HostFolder.
STDAPI DllRegisterServer() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(LibraryModule, path, sizeof path);
    if (length == 0 || length >= sizeof path) return SELFREG_E_CLASS;
    RegisterShelltyServer(path);
    return S_OK;
}

STDAPI DllUnregisterServer() {
    UnregisterShelltyServer();
    return S_OK;
}

extern "C" int __cdecl Instoro(HWND owner) { return RunInstoro(owner); }
