#pragma once
// An archive opened from disk with all the volumes that follow it: the files,
// their headers and the members joined from them. Headers that are encrypted
// are read with the password the caller holds, asked for through `ask` when
// needed (and again when it does not open them).
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/rar/rar_archive.h"

struct RarPasswordPrompt {
    HWND owner = nullptr;
    // False when no dialog may be shown (a check never asks).
    bool mayAsk = true;
    bool cancelled = false;
    int wrongTries = 0;
};

// Asks for the password into *password (wiping what was there). False when
// the user cancels or no more tries are allowed.
bool AskRarPassword(RarPasswordPrompt* prompt, const char* archiveName, rar::RarPassword* password);

struct RarVolumeFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
};

struct RarOpenSet {
    std::vector<RarVolumeFile> files;
    std::vector<rar::RarSource> sources;
    std::vector<rar::RarVolume> volumes;
    rar::RarArchive archive;
    rar::RarKeyCache* keys = nullptr;
};

enum class RarOpenResult {
    ok,
    cannot_open,
    not_rar,
    damaged,
    password_cancelled,
    wrong_password,
    unsupported,
};

// Opens `path` and the volumes after it (and, when `path` is a later volume
// of a set whose first volume is there, starts from the first). `detail`
// gets a short reason for a failure.
RarOpenResult OpenRarSet(const char* path, rar::RarPassword* password, RarPasswordPrompt* prompt, RarOpenSet* set,
                         std::string* detail);
void CloseRarSet(RarOpenSet* set);
