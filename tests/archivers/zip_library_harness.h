#pragma once
// Loads the ZIP libraries from the build's bin folder by full path and answers
// their password dialog from the test's own thread (the libraries run their
// dialogs in the calling thread, so a CBT hook sees them).
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "tests/support/dialog_robot.h"

struct ZipLibraries {
    HMODULE unzip = nullptr;
    HMODULE zip = nullptr;
    ArcGetVersionFunction UnZipGetVersion = nullptr;
    ArcCheckArchiveFunction UnZipCheckArchive = nullptr;
    ArcCommandFunction UnZip = nullptr;
    ArcOpenArchiveFunction UnZipOpenArchive = nullptr;
    ArcFindFirstFunction UnZipFindFirst = nullptr;
    ArcFindNextFunction UnZipFindNext = nullptr;
    ArcCloseArchiveFunction UnZipCloseArchive = nullptr;
    ArcGetVersionFunction ZipGetVersion = nullptr;
    ArcCommandFunction Zip = nullptr;
};

bool LoadZipLibraries(ZipLibraries* libraries);
void FreeZipLibraries(ZipLibraries* libraries);

// Runs a command function with a 65536-byte output buffer (size 65535 passed).
int RunCommand(ArcCommandFunction function, const std::string& commandLine, std::string* output = nullptr);

// Every member as FindFirst/FindNext give it; false when the archive does not open.
bool ListMembers(const ZipLibraries& libraries, const std::string& archive, std::vector<ArcMemberInfo>* members);

// While alive, every password dialog is answered with the next of `answers`
// (an empty answer presses Cancel; when the list is used up, Cancel), and
// `asked` counts them. Any other dialog (a message box) fails the test and is
// closed.
struct PasswordAnswers {
    explicit PasswordAnswers(std::vector<std::string> answers);
    ~PasswordAnswers();
    std::vector<std::string> answers;
    size_t asked = 0;
    DialogRobot robot;
};

// Names of every file and folder below `folder` (relative, '\' separators).
std::vector<std::string> FilesBelow(const std::string& folder);
