/*
 * Gives the tar tests access to the exports of tar32.dll and builds the bytes and folder listings
 * they compare. A TarLibrary is loaded first, passed to the listing helper and freed last. The
 * byte builders return plain strings, so an archive is their concatenation: an optional pax
 * header, members, then the end blocks, with gzip applied over the whole if wanted.
 */
#include "tests/archivers/tar_test_support.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tests/archivers/zip_library_harness.h"
#include "tests/support/test_paths.h"

namespace {

template <typename T>
void Find(HMODULE module, const char* name, T* function) {
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The outer remainder turns a full block of padding into none: with 512-byte blocks, 700 bytes
// gain 324 zeros, while 0 or 1024 bytes gain nothing.
std::string Padded(const std::string& data) {
    return data + std::string((TarBlockSize - data.size() % TarBlockSize) % TarBlockSize, '\0');
}

}  // namespace

// A missing export gives false but leaves the module loaded, so FreeTarLibrary is still needed
// after that failure.
bool LoadTarLibrary(TarLibrary* library) {
    library->module = LoadLibraryA((BuildBinFolder() + "tar32.dll").c_str());
    if (!library->module) return false;
    Find(library->module, "TarGetVersion", &library->TarGetVersion);
    Find(library->module, "TarCheckArchive", &library->TarCheckArchive);
    Find(library->module, "Tar", &library->Tar);
    Find(library->module, "TarOpenArchive", &library->TarOpenArchive);
    Find(library->module, "TarFindFirst", &library->TarFindFirst);
    Find(library->module, "TarFindNext", &library->TarFindNext);
    Find(library->module, "TarCloseArchive", &library->TarCloseArchive);
    return library->TarGetVersion && library->TarCheckArchive && library->Tar && library->TarOpenArchive &&
           library->TarFindFirst && library->TarFindNext && library->TarCloseArchive;
}

void FreeTarLibrary(TarLibrary* library) {
    if (library->module) FreeLibrary(library->module);
    *library = TarLibrary();
}

bool ListTarMembers(const TarLibrary& library, const std::string& archive, std::vector<ArcMemberInfo>* members) {
    members->clear();
    HARC handle = library.TarOpenArchive(nullptr, archive.c_str(), 0);
    if (!handle) return false;
    ArcMemberInfo member;
    // Any nonzero result ends the walk; the cap ends it if TarFindNext keeps answering 0.
    for (int result = library.TarFindFirst(handle, "*.*", &member); result == 0 && members->size() < 100000;
         result = library.TarFindNext(handle, &member))
        members->push_back(member);
    library.TarCloseArchive(handle);
    return true;
}

// The data's length is not copied into the header here, so the caller sets fields.size to match.
std::string TarMemberBytes(const TarHeaderFields& fields, const std::string& data) {
    unsigned char block[TarBlockSize];
    TarBuildHeader(fields, block);
    return std::string(reinterpret_cast<char*>(block), sizeof block) + Padded(data);
}

std::string TarLongNameMemberBytes(const std::string& name, const std::string& data) {
    unsigned char block[TarBlockSize];
    // The size counts the terminating zero: a 511-byte name fills one 512-byte block exactly.
    TarBuildLongNameHeader('L', name.size() + 1, block);
    std::string bytes(reinterpret_cast<char*>(block), sizeof block);
    bytes += Padded(name + std::string(1, '\0'));
    TarHeaderFields fields;
    fields.name = name.substr(0, 99);
    fields.size = data.size();
    return bytes + TarMemberBytes(fields, data);
}

std::string TarPaxBytes(const std::vector<std::string>& records) {
    std::string data;
    for (const std::string& record : records) {
        // The length counts itself: find the number of digits that fits.
        size_t length = record.size() + 3;
        while (std::to_string(length).size() + record.size() + 2 != length) ++length;
        data += std::to_string(length) + " " + record + "\n";
    }
    TarHeaderFields fields;
    fields.name = "PaxHeaders/member";
    fields.type = 'x';
    fields.size = data.size();
    return TarMemberBytes(fields, data);
}

std::string TarEndBytes() { return std::string(2 * TarBlockSize, '\0'); }

std::string GzipBytes(const std::string& data) {
    z_stream zip = {};
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one.
    deflateInit2(&zip, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zip, data.size()) + 64, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zip.avail_in = static_cast<uInt>(data.size());
    zip.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zip.avail_out = static_cast<uInt>(out.size());
    // One call can finish the stream because deflateBound sized the buffer; avail_out then tells
    // how much of the tail to cut.
    deflate(&zip, Z_FINISH);
    out.resize(out.size() - zip.avail_out);
    deflateEnd(&zip);
    return out;
}

std::vector<TarTreeFile> TarTreeBelow(const std::string& folder) {
    std::vector<TarTreeFile> files;
    for (const std::string& name : FilesBelow(folder)) {
        TarTreeFile file;
        file.name = name;
        DWORD attributes = GetFileAttributesA((folder + name).c_str());
        // The marker keeps a folder distinct from an empty file.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) file.contents = "<folder>";
        else ReadWholeFile(folder + name, &file.contents);
        files.push_back(file);
    }
    std::sort(files.begin(), files.end(), [](const TarTreeFile& a, const TarTreeFile& b) { return a.name < b.name; });
    return files;
}
