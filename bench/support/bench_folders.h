// What the benchmarks of the bundled libraries share besides the corpus: the
// size of a folder tree, folder names with their separator, and the exports
// of a library loaded by full path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Bytes of all files below `folder` (ending in "\"); *files counts them.
uint64_t FolderBytes(const std::string& folder, uint64_t* files);

// The folder with a "\" at its end.
std::string WithBackslash(std::string folder);

// An export of a loaded library as a function pointer of type T, or nullptr.
template <typename T>
T LibraryExport(HMODULE module, const char* name) {
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
