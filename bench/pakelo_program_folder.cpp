// Prepares a program folder in which Pakelo.exe carries out a command line
// without stopping at any window: Pakelo.exe with the ZIP libraries beside it,
// and a config\Pakelo.cfg written by the program's own settings code with the
// result window, the opening progress and the sounds off, nothing opened after
// an extraction and ZIP level 6 without encryption. scripts/zip_benchmark.sh
// times Pakelo's command line in such a folder.
// Usage: wine build/bench/pakelo_program_folder.exe <folder>
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/file_utils.h"
#include "common/text.h"
#include "drivers/formats.h"
#include "settings/settings.h"
#include "tests/support/test_paths.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: pakelo_program_folder <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    MakeFolderPath((folder + "config\\").c_str());
    for (const char* file : {"Pakelo.exe", "unzip32.dll", "Zip32j.dll", "zip32.dll", "Izip32j.dll", "Zcrypt32.dll",
                             "Sfx32gui.dat"}) {
        if (!CopyFileA((BuildBinFolder() + file).c_str(), (folder + file).c_str(), FALSE)) {
            fprintf(stderr, "cannot copy %s into %s\n", file, folder.c_str());
            return 1;
        }
    }

    // The defaults, as a first start without a settings file has them.
    if (!CopyText(ConfigFolder, (folder + "config\\").c_str())) return 1;
    DeleteFileA((folder + "config\\Pakelo.cfg").c_str());
    LoadSettings();
    BehaviourSettingsBlock& behaviour = Settings.BehaviourSettings;
    behaviour.ShowResult = 0;
    behaviour.ShowOpenProgress = 0;
    behaviour.SoundEnabled = 0;
    behaviour.OpenAfterExtract = 0;
    behaviour.AfterExtractFlags = 0;
    behaviour.CompressFormat = FormatZip;
    behaviour.MakeSelfExtracting = 0;
    Settings.ArchiveOptions.ZipLevel = 6;
    Settings.ArchiveOptions.ZipEncrypt = 0;
    SaveSettings();
    if (!FileExists((folder + "config\\Pakelo.cfg").c_str())) {
        fprintf(stderr, "cannot write %sconfig\\Pakelo.cfg\n", folder.c_str());
        return 1;
    }
    return 0;
}
