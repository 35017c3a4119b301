// The shell extension's class objects, the handler's COM identity and lifetime,
// and the built library as an in-process server found through the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstddef>

#include "setup/library_state.h"
#include "setup/registration.h"
#include "shellext/class_factory.h"
#include "shellext/shellty_handler.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/support/test_paths.h"

static void* const Sentinel = (void*)0x5A5A5A5A;

// A data object that only counts its references.
class CountedDataObject : public IDataObject {
public:
    LONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

static const CLSID OtherClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// The class of the handler a factory creates, or 0 when it creates none.
static uint8_t ClassOfInstance(IClassFactory* factory) {
    IContextMenu* menu = nullptr;
    if (factory->CreateInstance(nullptr, IID_IContextMenu, (void**)&menu) != S_OK) return 0;
    uint8_t activeClass = ((ShelltyHandler*)menu)->activeClass;
    menu->Release();
    return activeClass;
}

TEST(ClassObjects, AnswerForTheTwoClassesOnly) {
    void* object = Sentinel;
    EXPECT_EQ(GetShelltyClassObject(OtherClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);

    // Both factories alive at once: each keeps its own class, whichever was
    // asked for last, and so do the handlers made before the other was asked.
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    ASSERT_EQ(GetShelltyClassObject(ShelltyFirstClass, IID_IClassFactory, (void**)&first), S_OK);
    IContextMenu* early = nullptr;
    ASSERT_EQ(first->CreateInstance(nullptr, IID_IContextMenu, (void**)&early), S_OK);
    ASSERT_EQ(GetShelltyClassObject(ShelltySecondClass, IID_IClassFactory, (void**)&second), S_OK);
    EXPECT_EQ(ClassOfInstance(first), 1);
    EXPECT_EQ(ClassOfInstance(second), 2);
    EXPECT_EQ(((ShelltyHandler*)early)->activeClass, 1);
    EXPECT_EQ(early->Release(), 0u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_OK) << "no object is left behind";
}

struct SharedObjects {
    IClassFactory* factory;
    IContextMenu* menu;
};

static DWORD WINAPI TakeAndDropReferences(void* parameter) {
    SharedObjects* s = (SharedObjects*)parameter;
    for (int i = 0; i < 20000; i++) {
        s->menu->AddRef();
        s->factory->AddRef();
        IContextMenu* extra = nullptr;
        if (s->factory->CreateInstance(nullptr, IID_IContextMenu, (void**)&extra) == S_OK) extra->Release();
        s->factory->Release();
        s->menu->Release();
    }
    return 0;
}

// Shell threads take and drop references to one object at the same time; no
// count may be lost, or the object is freed early or never.
TEST(ClassObjects, CountsSurviveThreadsTakingReferencesAtOnce) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetShelltyClassObject(ShelltyFirstClass, IID_IClassFactory, (void**)&factory), S_OK);
    IContextMenu* menu = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, (void**)&menu), S_OK);
    SharedObjects shared = {factory, menu};
    HANDLE threads[4];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, TakeAndDropReferences, &shared, 0, nullptr);
        ASSERT_NE(thread, nullptr);
    }
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    EXPECT_EQ(((ShelltyHandler*)menu)->refCount, 1);
    EXPECT_EQ(menu->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_FALSE) << "the factory still lives";
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_OK);
}

TEST(ClassObjects, FactoryRefusesOtherInterfacesAndAggregation) {
    void* object = Sentinel;
    EXPECT_EQ(GetShelltyClassObject(ShelltyFirstClass, IID_IContextMenu, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CanUnloadShellty(), S_OK) << "a factory nobody took is freed";

    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetShelltyClassObject(ShelltyFirstClass, IID_IUnknown, (void**)&factory), S_OK);
    object = Sentinel;
    EXPECT_EQ(factory->QueryInterface(IID_IShellExtInit, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    object = Sentinel;
    EXPECT_EQ(factory->CreateInstance((IUnknown*)factory, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = Sentinel;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_OK) << "LockServer keeps nothing alive, nor a refused instance";
}

TEST(ClassObjects, LibraryStaysWhileAnyObjectLives) {
    ASSERT_EQ(CanUnloadShellty(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetShelltyClassObject(ShelltySecondClass, IID_IClassFactory, (void**)&factory), S_OK);
    EXPECT_EQ(CanUnloadShellty(), S_FALSE) << "factory alive";
    IContextMenu* menu = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, (void**)&menu), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_FALSE) << "handler alive";
    EXPECT_EQ(menu->AddRef(), 2u);
    EXPECT_EQ(menu->Release(), 1u);
    EXPECT_EQ(CanUnloadShellty(), S_FALSE);
    EXPECT_EQ(menu->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_OK) << "after the last release";
}

TEST(ShelltyHandler, OneIdentityBehindFiveInterfaces) {
    IContextMenu* menu = nullptr;
    ASSERT_EQ(CreateShelltyHandler(1, IID_IContextMenu, (void**)&menu), S_OK);
    ShelltyHandler* handler = (ShelltyHandler*)menu;
    EXPECT_EQ((void*)menu, (void*)&handler->contextMenuTable) << "the context menu is the primary interface";

    struct Case {
        const char* name;
        const IID* iid;
        size_t tableOffset;
    };
    const Case cases[] = {
        {"IUnknown", &IID_IUnknown, offsetof(ShelltyHandler, shellExtInitTable)},
        {"IShellExtInit", &IID_IShellExtInit, offsetof(ShelltyHandler, shellExtInitTable)},
        {"IContextMenu", &IID_IContextMenu, offsetof(ShelltyHandler, contextMenuTable)},
        {"IPersistFile", &IID_IPersistFile, offsetof(ShelltyHandler, persistFileTable)},
        {"IDropTarget", &IID_IDropTarget, offsetof(ShelltyHandler, dropTargetTable)},
        {"IShellPropSheetExt", &IID_IShellPropSheetExt, offsetof(ShelltyHandler, propSheetExtTable)},
    };
    for (const Case& c : cases) {
        IUnknown* object = nullptr;
        ASSERT_EQ(menu->QueryInterface(*c.iid, (void**)&object), S_OK) << c.name;
        EXPECT_EQ((char*)object, (char*)handler + c.tableOffset) << c.name;
        EXPECT_EQ(handler->refCount, 2) << c.name;
        // Every interface answers for the same object.
        IUnknown* identity = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_IUnknown, (void**)&identity), S_OK) << c.name;
        EXPECT_EQ((char*)identity, (char*)handler + offsetof(ShelltyHandler, shellExtInitTable)) << c.name;
        identity->Release();
        EXPECT_EQ(object->Release(), 1u) << c.name;
    }
    void* object = Sentinel;
    EXPECT_EQ(menu->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(menu->Release(), 0u);
    EXPECT_EQ(CanUnloadShellty(), S_OK);
}

TEST(ShelltyHandler, InitializeKeepsTheLatestDataObjectAndFolder) {
    IShellExtInit* init = nullptr;
    ASSERT_EQ(CreateShelltyHandler(1, IID_IShellExtInit, (void**)&init), S_OK);
    ShelltyHandler* handler = (ShelltyHandler*)((char*)init - offsetof(ShelltyHandler, shellExtInitTable));
    EXPECT_EQ(handler->dataObject, nullptr);
    EXPECT_STREQ(handler->targetFolder, "");

    std::string folder = MakeScratchFolder("handler_initialize");
    folder.pop_back();  // The shell gives folders without their backslash.
    PIDLIST_ABSOLUTE folderItem = ILCreateFromPathA(folder.c_str());
    ASSERT_NE(folderItem, nullptr);
    CountedDataObject first, second;
    EXPECT_EQ(init->Initialize(folderItem, &first, nullptr), S_OK);
    EXPECT_EQ(first.references, 2) << "kept with one reference";
    EXPECT_STREQ(handler->targetFolder, folder.c_str());

    EXPECT_EQ(init->Initialize(nullptr, &second, nullptr), S_OK);
    EXPECT_EQ(first.references, 1) << "the first is released by the second Initialize";
    EXPECT_EQ(second.references, 2);
    EXPECT_STREQ(handler->targetFolder, "") << "no folder given";

    EXPECT_EQ(init->Initialize(folderItem, nullptr, nullptr), S_OK);
    EXPECT_EQ(second.references, 1);
    EXPECT_EQ(handler->dataObject, nullptr);
    EXPECT_EQ(init->Initialize(nullptr, &second, nullptr), S_OK);
    EXPECT_EQ(init->Release(), 0u);
    EXPECT_EQ(second.references, 1) << "released with the handler";
    ILFree(folderItem);
}

TEST(ShelltyHandler, MethodsWithNothingToDo) {
    IPersistFile* file = nullptr;
    ASSERT_EQ(CreateShelltyHandler(1, IID_IPersistFile, (void**)&file), S_OK);
    CLSID classId = OtherClass;
    EXPECT_EQ(file->GetClassID(&classId), E_FAIL);
    EXPECT_EQ(file->IsDirty(), S_FALSE);
    EXPECT_EQ(file->Load(L"C:\\Pakeloで解凍.PakeloExtract", STGM_READ), S_OK);
    EXPECT_EQ(file->Save(L"C:\\x", TRUE), E_FAIL);
    EXPECT_EQ(file->SaveCompleted(L"C:\\x"), E_FAIL);
    LPOLESTR name = nullptr;
    EXPECT_EQ(file->GetCurFile(&name), E_FAIL);

    IDropTarget* target = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IDropTarget, (void**)&target), S_OK);
    CountedDataObject data;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(&data, MK_LBUTTON, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(target->DragOver(MK_LBUTTON, POINTL{0, 0}, &effect), E_NOTIMPL);
    EXPECT_EQ(target->DragLeave(), E_NOTIMPL);
    EXPECT_EQ(data.references, 1) << "DragEnter keeps nothing";
    target->Release();

    IShellPropSheetExt* sheet = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IShellPropSheetExt, (void**)&sheet), S_OK);
    EXPECT_EQ(sheet->ReplacePage(0, nullptr, 0), S_OK);
    sheet->Release();
    EXPECT_EQ(file->Release(), 0u);
}

// The built library, registered by its own DllRegisterServer, is created by
// COM like any in-process server; its DllUnregisterServer then takes away
// exactly what it wrote.
TEST(ComServer, BuiltLibraryIsCreatedThroughTheRegistry) {
    const std::string roots[] = {"CLSID\\{7A3C91E2-5D04-4b6f-9E18-C2B7F0A4D635}",
                                 "CLSID\\{0F6B2D94-8E71-4c3a-B5D9-3A1E6C7F2B08}", "*\\shellex", "Directory\\shellex",
                                 "Folder\\shellex", "Drive\\shellex"};
    // Another program's handler beside ours must survive the unregistration.
    SetClassesText("*\\shellex\\ContextMenuHandlers\\OtherHandler", nullptr, "{11111111-2222-3333-4444-555555555555}");
    for (const char* type : {"*", "Directory", "Folder", "Drive"})
        for (const char* kind : {"ContextMenuHandlers", "DragDropHandlers", "PropertySheetHandlers"}) {
            HKEY key;
            ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, (std::string(type) + "\\shellex\\" + kind).c_str(), &key),
                      ERROR_SUCCESS)
                << type << "\\" << kind;
            RegCloseKey(key);
        }
    std::vector<std::string> before;
    for (const std::string& root : roots) {
        std::vector<std::string> lines = DumpClassesTree(root);
        before.insert(before.end(), lines.begin(), lines.end());
    }

    std::string libraryPath = BuildBinFolder() + "Instoro.pkx";
    HMODULE library = LoadLibraryA(libraryPath.c_str());
    ASSERT_NE(library, nullptr);
    auto registerServer = (HRESULT(STDAPICALLTYPE*)())(void*)GetProcAddress(library, "DllRegisterServer");
    auto unregisterServer = (HRESULT(STDAPICALLTYPE*)())(void*)GetProcAddress(library, "DllUnregisterServer");
    auto canUnload = (HRESULT(STDAPICALLTYPE*)())(void*)GetProcAddress(library, "DllCanUnloadNow");
    ASSERT_TRUE(registerServer && unregisterServer && canUnload && GetProcAddress(library, "Instoro"));

    EXPECT_EQ(registerServer(), S_OK);
    for (const char* classText : {ShelltyFirstClassText, ShelltySecondClassText}) {
        std::string key = std::string("CLSID\\") + classText;
        EXPECT_EQ(ClassesText(key), "Pakelo-shellty") << classText;
        EXPECT_EQ(ClassesText(key + "\\InprocServer32"), libraryPath) << classText;
        EXPECT_EQ(ClassesText(key + "\\InprocServer32", "ThreadingModel"), "Apartment") << classText;
    }
    EXPECT_EQ(ClassesText("Drive\\shellex\\DragDropHandlers\\Pakelo-shellty"), ShelltySecondClassText);

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (const CLSID* classId : {&ShelltyFirstClass, &ShelltySecondClass}) {
        IContextMenu* menu = nullptr;
        ASSERT_EQ(CoCreateInstance(*classId, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, (void**)&menu), S_OK);
        IShellExtInit* init = nullptr;
        ASSERT_EQ(menu->QueryInterface(IID_IShellExtInit, (void**)&init), S_OK);
        IUnknown* identity = nullptr;
        ASSERT_EQ(menu->QueryInterface(IID_IUnknown, (void**)&identity), S_OK);
        EXPECT_EQ((void*)identity, (void*)init);
        EXPECT_NE((void*)identity, (void*)menu);
        EXPECT_EQ(canUnload(), S_FALSE);
        identity->Release();
        init->Release();
        EXPECT_EQ(menu->Release(), 0u);
        EXPECT_EQ(canUnload(), S_OK);
    }
    CoUninitialize();

    EXPECT_EQ(unregisterServer(), S_OK);
    std::vector<std::string> after;
    for (const std::string& root : roots) {
        std::vector<std::string> lines = DumpClassesTree(root);
        after.insert(after.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(after, before);
    FreeLibrary(library);
    DeleteClassesTree("*\\shellex\\ContextMenuHandlers\\OtherHandler");
}

// The system's regsvr32 gets the quoted library path (the build folder may hold
// blanks) and is waited for: the keys are there, or gone, when it returns.
TEST(ComServer, SystemRegsvr32RegistersAndUnregistersTheLibrary) {
    const std::string library = BuildBinFolder() + "Instoro.pkx";
    const std::string server = std::string("CLSID\\") + ShelltySecondClassText + "\\InprocServer32";
    DeleteClassesTree(std::string("CLSID\\") + ShelltySecondClassText);
    RunSystemRegsvr32(("/s \"" + library + "\"").c_str());
    EXPECT_EQ(ClassesText(server), library);
    EXPECT_EQ(ClassesText("Directory\\shellex\\ContextMenuHandlers\\Pakelo-shellty"), ShelltyFirstClassText);
    RunSystemRegsvr32(("/s /u \"" + library + "\"").c_str());
    EXPECT_FALSE(ClassesKeyExists(server));
    EXPECT_FALSE(ClassesKeyExists("Directory\\shellex\\ContextMenuHandlers\\Pakelo-shellty"));
}
