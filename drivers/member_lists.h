#pragma once
#include <cstddef>

// Member lists (quoted names separated by blanks, "*.*" for every member) as
// the drivers reshape or read them for libraries with interfaces of their own.

// Whether the member list selects the member: "*.*" selects every member; a
// quoted name selects the member of that name (case and separator ignored);
// a quoted folder entry ("dir\*.*") selects every member below it.
bool AceListSelects(const char* memberList, const char* memberName);

// The member list with every folder wildcard ("\\*.*") taken out, so that a
// folder entry becomes the folder's bare name in quotes. false when the
// result does not fit `capacity`.
bool RemoveFolderWildcards(const char* memberList, char* destination, size_t capacity);
