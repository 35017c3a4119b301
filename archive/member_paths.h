#pragma once
#include <cstddef>

// Where members of the open archive lie once they are extracted into the
// WorkFolder, built from the names the list and the tree show. Those names
// come from the archive, so a path is handed out only when the archivers can
// have written the member there under exactly that name.

// WorkFolder + `relative` (folder parts and a name joined, separators of
// either kind, one leading separator ignored), every "/" made "\". false (and
// the destination empty) when the path does not fit, or when a component is
// empty, "." or "..", ends in a point or a blank (the file system would strip
// them and reach another file), holds ':' (a data stream), a character no
// Windows name may hold, or is a device name; and when the full path the
// system makes of the result is not the result itself inside the WorkFolder.
// An empty `relative` gives the WorkFolder.
bool WorkFolderPath(const char* relative, char* destination, size_t capacity);

// The extracted path of a list row: its folder column (column 6, which may
// begin with a slash) and its name column (column 0).
bool MemberWorkPath(const char* folderColumn, const char* nameColumn, char* destination, size_t capacity);
