#pragma once
#include <windows.h>

// The in-process server's class objects. Both class ids are served by the same
// kind of factory; each factory remembers which class it was asked for and
// hands that class to every handler it creates.

// DllGetClassObject: *object is null unless a factory for one of the two classes
// answers QueryInterface(riid); CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT GetShelltyClassObject(REFCLSID classId, REFIID riid, void** object);
// DllCanUnloadNow: S_OK once no factory and no handler lives any more.
HRESULT CanUnloadShellty();
