#pragma once
// The tar32.dll exports loaded from the build's bin folder, and small
// hand-made tar archives for the cases no tool writes on purpose.
#include <windows.h>

#include <string>
#include <vector>

#include "archivers/common/archiver_api.h"
#include "archivers/tar/tar_header.h"

struct TarLibrary {
    HMODULE module = nullptr;
    ArcGetVersionFunction TarGetVersion = nullptr;
    ArcCheckArchiveFunction TarCheckArchive = nullptr;
    ArcCommandFunction Tar = nullptr;
    ArcOpenArchiveFunction TarOpenArchive = nullptr;
    ArcFindFirstFunction TarFindFirst = nullptr;
    ArcFindNextFunction TarFindNext = nullptr;
    ArcCloseArchiveFunction TarCloseArchive = nullptr;
};

bool LoadTarLibrary(TarLibrary* library);
void FreeTarLibrary(TarLibrary* library);

// Every member as FindFirst/FindNext give it; false when the archive does not open.
bool ListTarMembers(const TarLibrary& library, const std::string& archive, std::vector<ArcMemberInfo>* members);

// One member of a hand-made archive: its header (name shorter than 100 bytes
// unless a GNU long-name block is wanted) and its data, padded to blocks.
std::string TarMemberBytes(const TarHeaderFields& fields, const std::string& data);
// A member with a ././@LongLink block for its name.
std::string TarLongNameMemberBytes(const std::string& name, const std::string& data);
// A pax extended header ('x') with the given records ("path=...").
std::string TarPaxBytes(const std::vector<std::string>& records);
// The two zero blocks that end an archive.
std::string TarEndBytes();
// The bytes gzip-compressed (one gzip member).
std::string GzipBytes(const std::string& data);

// The contents of every file below a folder, by relative name ('\' separators).
struct TarTreeFile {
    std::string name;
    std::string contents;
};
std::vector<TarTreeFile> TarTreeBelow(const std::string& folder);
