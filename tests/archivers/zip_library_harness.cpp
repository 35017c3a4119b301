#include "tests/archivers/zip_library_harness.h"

#include <cstring>

#include "archivers/zip/zip_password_ids.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

PasswordAnswers* currentAnswers = nullptr;

template <typename T>
void Find(HMODULE module, const char* name, T* function) {
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The dialog answered last; forgotten when it is destroyed, since a later
// window may be given its handle.
HWND lastAnswered = nullptr;

LRESULT CALLBACK AnswerDialogs(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == lastAnswered) lastAnswered = nullptr;
    if (code == HCBT_ACTIVATE && currentAnswers) {
        HWND window = reinterpret_cast<HWND>(wParam);
        // A dialog can be activated more than once before it handles the button
        // posted to it (another window takes and gives back the activation under
        // load); each dialog is answered once.
        if (IsOwnDialog(window) && window != lastAnswered) {
            lastAnswered = window;
            if (GetDlgItem(window, IDC_ZIP_PASSWORD_EDIT)) {
                size_t index = currentAnswers->asked++;
                std::string answer = index < currentAnswers->answers.size() ? currentAnswers->answers[index] : "";
                if (answer.empty()) {
                    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                } else {
                    SetDlgItemTextA(window, IDC_ZIP_PASSWORD_EDIT, answer.c_str());
                    SetDlgItemTextA(window, IDC_ZIP_PASSWORD_CONFIRM, answer.c_str());
                    PostMessageA(window, WM_COMMAND, IDOK, 0);
                }
            } else {
                ++currentAnswers->messageBoxes;
                PostMessageA(window, WM_COMMAND, IDOK, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Collect(const std::string& folder, const std::string& prefix, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        names->push_back(prefix + name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Collect(folder, prefix + name + "\\", names);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

bool LoadZipLibraries(ZipLibraries* libraries) {
    std::string bin = BuildBinFolder();
    libraries->unzip = LoadLibraryA((bin + "unzip32.dll").c_str());
    libraries->zip = LoadLibraryA((bin + "Zip32j.dll").c_str());
    if (!libraries->unzip || !libraries->zip) return false;
    Find(libraries->unzip, "UnZipGetVersion", &libraries->UnZipGetVersion);
    Find(libraries->unzip, "UnZipCheckArchive", &libraries->UnZipCheckArchive);
    Find(libraries->unzip, "UnZip", &libraries->UnZip);
    Find(libraries->unzip, "UnZipOpenArchive", &libraries->UnZipOpenArchive);
    Find(libraries->unzip, "UnZipFindFirst", &libraries->UnZipFindFirst);
    Find(libraries->unzip, "UnZipFindNext", &libraries->UnZipFindNext);
    Find(libraries->unzip, "UnZipCloseArchive", &libraries->UnZipCloseArchive);
    Find(libraries->zip, "ZipGetVersion", &libraries->ZipGetVersion);
    Find(libraries->zip, "Zip", &libraries->Zip);
    return libraries->UnZipGetVersion && libraries->UnZipCheckArchive && libraries->UnZip &&
           libraries->UnZipOpenArchive && libraries->UnZipFindFirst && libraries->UnZipFindNext &&
           libraries->UnZipCloseArchive && libraries->ZipGetVersion && libraries->Zip;
}

void FreeZipLibraries(ZipLibraries* libraries) {
    if (libraries->unzip) FreeLibrary(libraries->unzip);
    if (libraries->zip) FreeLibrary(libraries->zip);
    *libraries = ZipLibraries();
}

int RunCommand(ArcCommandFunction function, const std::string& commandLine, std::string* output) {
    std::vector<char> buffer(65536, '\0');
    int result = function(nullptr, commandLine.c_str(), buffer.data(), 65535);
    if (output) *output = buffer.data();
    return result;
}

bool ListMembers(const ZipLibraries& libraries, const std::string& archive, std::vector<ArcMemberInfo>* members) {
    members->clear();
    HARC handle = libraries.UnZipOpenArchive(nullptr, archive.c_str(), 0);
    if (!handle) return false;
    ArcMemberInfo member;
    for (int result = libraries.UnZipFindFirst(handle, "*.*", &member); result == 0 && members->size() < 100000;
         result = libraries.UnZipFindNext(handle, &member))
        members->push_back(member);
    libraries.UnZipCloseArchive(handle);
    return true;
}

PasswordAnswers::PasswordAnswers(std::vector<std::string> given) : answers(std::move(given)) {
    currentAnswers = this;
    hook = SetWindowsHookExA(WH_CBT, AnswerDialogs, nullptr, GetCurrentThreadId());
}

PasswordAnswers::~PasswordAnswers() {
    if (hook) UnhookWindowsHookEx(hook);
    currentAnswers = nullptr;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    Collect(folder, "", &names);
    return names;
}
