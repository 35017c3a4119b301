#include "tests/instoro/shell_request_support.h"

#include "setup/library_state.h"
#include "setup/registry_tools.h"
#include "setup/shellty_options.h"
#include "shellext/command_builder.h"
#include "shellext/context_menu.h"
#include "shellext/shellty_handler.h"
#include "tests/support/test_data_object.h"

std::vector<RecordedStart> RecordedStarts;
// The start the library comes with, put back after recording.
static const PakeloStarter RealStart = StartPakelo;

static bool RecordStart(const char* program, char* commandLine) {
    RecordedStarts.push_back({program, commandLine});
    return true;
}

void RecordStarts() {
    RecordedStarts.clear();
    StartPakelo = RecordStart;
}

void StopRecordingStarts() {
    StartPakelo = RealStart;
}

std::wstring WideFromAnsi(const std::string& ansi) {
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), nullptr, 0);
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), (int)ansi.size(), &text[0], length);
    return text;
}

IDataObject* CreateSelectionObject(const std::vector<std::string>& files, SelectionForm form) {
    if (form == NoFileList) return CreateTestDataObject({});
    if (form == AnsiNames) return CreateTestDataObject({{CF_HDROP, DropFilesBytes(files)}});
    // DROPFILES marked wide, then each UTF-16 name with its zero, then one more zero.
    DROPFILES header = {};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string bytes((const char*)&header, sizeof header);
    for (const std::string& file : files) {
        std::wstring name = WideFromAnsi(file);
        bytes.append((const char*)name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    }
    bytes.append(sizeof(WCHAR), '\0');
    return CreateTestDataObject({{CF_HDROP, bytes}});
}

void* MakeInitialisedHandler(uint8_t activeClass, REFIID riid, const std::vector<std::string>& files,
                             const std::string& folder, SelectionForm form) {
    IShellExtInit* init = nullptr;
    if (CreateShelltyHandler(activeClass, IID_IShellExtInit, (void**)&init) != S_OK) return nullptr;
    PIDLIST_ABSOLUTE folderItem = folder.empty() ? nullptr : ILCreateFromPathW(WideFromAnsi(folder).c_str());
    IDataObject* data = CreateSelectionObject(files, form);
    init->Initialize(folderItem, data, nullptr);
    data->Release();
    if (folderItem) ILFree(folderItem);
    void* wanted = nullptr;
    init->QueryInterface(riid, &wanted);
    init->Release();
    return wanted;
}

void ReleaseHandler(void* handlerInterface) {
    if (handlerInterface) ((IUnknown*)handlerInterface)->Release();
}

void SetPakeloPath(const std::string& ansiPath) {
    if (ansiPath.empty()) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "Pakelo", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "path");
            RegCloseKey(key);
        }
        return;
    }
    WriteRegistryText(HKEY_CLASSES_ROOT, "Pakelo", "path", ansiPath.c_str());
}

void SetShelltyMode(uint32_t mode) {
    const BYTE bytes[4] = {(BYTE)mode, (BYTE)(mode >> 8), (BYTE)(mode >> 16), (BYTE)(mode >> 24)};
    WriteRegistryBinary(HKEY_CLASSES_ROOT, "Pakelo", "ShelltyMode", bytes, sizeof bytes);
}

void ResetShelltyState() {
    SendToExtractOptions = {};
    SendToCompressOptions = {};
    MenuExtractOptions = {};
    MenuCompressOptions = {};
    SelectionKind = 0;
    MenuActionCount = 0;
    StopRecordingStarts();
}
