#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Shared by Instoro's tests. The library state is set up as if this test
// program had loaded the library: HostFolder is the tests' folder. regsvr32 is
// never started; its arguments are recorded here instead.
extern std::vector<std::string> RecordedRegsvr32;

// One line per key and per value below HKEY_CLASSES_ROOT\key (the key itself
// included), sorted: "key" for a key, "key|name=sz:text" or "key|name=bin:hex"
// for a value ("" names the default value). Empty when the key is missing.
std::vector<std::string> DumpClassesTree(const std::string& key);
bool ClassesKeyExists(const std::string& key);
// A REG_SZ value below HKEY_CLASSES_ROOT, or "<missing>".
std::string ClassesText(const std::string& key, const char* name = nullptr);
void SetClassesText(const std::string& key, const char* name, const std::string& text);
void DeleteClassesTree(const std::string& key);

// Everything the installer may have left, removed without starting anything.
void RemoveEverythingInstalled();
