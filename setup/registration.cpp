#include "setup/registration.h"

#include <windows.h>

#include "common/text.h"
#include "setup/library_state.h"
#include "setup/registry_tools.h"
#include "setup/shellty_options.h"

RegistrationCommandRunner RunRegistrationCommand = RunSystemRegsvr32;

static const char ServerName[] = "Pakelo-shellty";
static const char ShellTypes[][10] = {"*", "Directory", "Folder", "Drive"};
static const char HandlerKeyFormats[][48] = {
    "%s\\shellex\\ContextMenuHandlers\\Pakelo-shellty",
    "%s\\shellex\\DragDropHandlers\\Pakelo-shellty",
    "%s\\shellex\\PropertySheetHandlers\\Pakelo-shellty",
};
// The class each handler key names: the first for the context menu and the
// property sheet, the second for the right-drag menu.
static const char* const HandlerClasses[] = {ShelltyFirstClassText, ShelltySecondClassText, ShelltyFirstClassText};
static const char* const ServerClasses[] = {ShelltyFirstClassText, ShelltySecondClassText};

void RegisterShelltyServer(const char* serverPath) {
    char key[MAX_PATH];
    for (const char* classText : ServerClasses) {
        FormatText(key, sizeof key, "CLSID\\%s", classText);
        WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, ServerName);
        AppendText(key, "\\InprocServer32");
        WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, serverPath);
        WriteRegistryText(HKEY_CLASSES_ROOT, key, "ThreadingModel", "Apartment");
    }
    for (const char* type : ShellTypes) {
        for (int handler = 0; handler < 3; handler++) {
            FormatText(key, sizeof key, HandlerKeyFormats[handler], type);
            WriteRegistryText(HKEY_CLASSES_ROOT, key, nullptr, HandlerClasses[handler]);
        }
    }
}

void UnregisterShelltyServer() {
    char key[MAX_PATH];
    for (const char* classText : ServerClasses) {
        FormatText(key, sizeof key, "CLSID\\%s", classText);
        DeleteKeyTree(HKEY_CLASSES_ROOT, key);
    }
    for (const char* type : ShellTypes) {
        for (int handler = 0; handler < 3; handler++) {
            FormatText(key, sizeof key, HandlerKeyFormats[handler], type);
            DeleteKeyTree(HKEY_CLASSES_ROOT, key);
        }
    }
}

// regsvr32 is named with the quoted library path, so a folder with blanks
// reaches it as one argument.
static void RunRegsvr32(const char* switches) {
    char arguments[MAX_PATH + 16];
    if (FormatText(arguments, sizeof arguments, "%s \"%s\"", switches, LibraryPath)) RunRegistrationCommand(arguments);
}

uint32_t ReadShelltyMode() {
    BYTE bytes[4];
    if (!ReadRegistryBinary(HKEY_CLASSES_ROOT, "Pakelo", "ShelltyMode", bytes, sizeof bytes)) return 0;
    return bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void RegisterShellExtension(uint32_t shelltyMode, uint8_t entries) {
    // The flag word is stored as four little-endian bytes whatever the machine.
    const BYTE mode[4] = {(BYTE)shelltyMode, (BYTE)(shelltyMode >> 8), (BYTE)(shelltyMode >> 16),
                          (BYTE)(shelltyMode >> 24)};
    WriteRegistryBinary(HKEY_CLASSES_ROOT, "Pakelo", "ShelltyMode", mode, sizeof mode);
    char program[MAX_PATH];
    if (CopyText(program, HostFolder) && AppendText(program, "Pakelo.exe"))
        WriteRegistryText(HKEY_CLASSES_ROOT, "Pakelo", "path", program);
    if (shelltyMode == 0 && (entries & (ExtractEntryBits | CompressEntryBits)) == 0) return;

    RegisterShelltyServer(LibraryPath);

    char icon[MAX_PATH + 4];
    if (entries & ExtractEntryBits)
        WriteRegistryText(HKEY_CLASSES_ROOT, ".PakeloExtract", nullptr, "PakeloSendToExtract");
    if (entries & CompressEntryBits)
        WriteRegistryText(HKEY_CLASSES_ROOT, ".PakeloCompress", nullptr, "PakeloSendToCompress");
    if (entries & ExtractEntryBits) {
        // The description is "PakeloSendToExtra", not the key's own name: the
        // shell shows it as the entries' type name.
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToExtract", nullptr, "PakeloSendToExtra");
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToExtract", "NeverShowExt", "");
        if (FormatText(icon, sizeof icon, "%s,1", LibraryPath))
            WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToExtract\\DefaultIcon", nullptr, icon);
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToExtract\\shellex\\DropHandler", nullptr,
                          ShelltyFirstClassText);
    }
    if (entries & CompressEntryBits) {
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToCompress", nullptr, "PakeloSendToCompress");
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToCompress", "NeverShowExt", "");
        if (FormatText(icon, sizeof icon, "%s,2", LibraryPath))
            WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToCompress\\DefaultIcon", nullptr, icon);
        WriteRegistryText(HKEY_CLASSES_ROOT, "PakeloSendToCompress\\shellex\\DropHandler", nullptr,
                          ShelltySecondClassText);
    }
    if (entries & ExtractEntryBits) {
        SaveExtractOptions(SendToExtractOptionsKey, SendToExtractOptions);
        SaveExtractOptions(MenuExtractOptionsKey, MenuExtractOptions);
    }
    if (entries & CompressEntryBits) {
        SaveCompressOptions(SendToCompressOptionsKey, SendToCompressOptions);
        SaveCompressOptions(MenuCompressOptionsKey, MenuCompressOptions);
    }
    RunRegsvr32("/s");
}

void UnregisterShellExtension() {
    UnregisterShelltyServer();
    static const char* const OwnKeys[] = {"Pakelo", ".PakeloExtract", ".PakeloCompress", "PakeloSendToExtract",
                                          "PakeloSendToCompress"};
    for (const char* key : OwnKeys) DeleteKeyTree(HKEY_CLASSES_ROOT, key);
    RunRegsvr32("/s /u");
}

void RunSystemRegsvr32(const char* arguments) {
    // The program is taken from the system folder by its full path: a bare name
    // would be looked for in Pakelo's own folder first.
    char program[MAX_PATH];
    UINT length = GetSystemDirectoryA(program, sizeof program);
    if (length == 0 || length >= sizeof program || !AppendText(program, "\\regsvr32.exe")) return;
    char commandLine[2 * MAX_PATH + 32];
    if (!FormatText(commandLine, sizeof commandLine, "\"%s\" %s", program, arguments)) return;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;
    // Waited for, so that the unregistration that an installation starts with
    // cannot run after the registration that follows it and undo it.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
