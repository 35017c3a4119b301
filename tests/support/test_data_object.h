#pragma once
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

// A minimal IDataObject as another program's drag source would offer it:
// each format is a block of global memory, handed out as a copy on every
// GetData. One reference on creation; the caller releases it.
struct TestDataFormat {
    CLIPFORMAT format;
    std::string bytes;
};
IDataObject* CreateTestDataObject(const std::vector<TestDataFormat>& formats);

// The bytes of a DROPFILES block naming the paths (ANSI names), as Explorer
// hands a file list over.
std::string DropFilesBytes(const std::vector<std::string>& paths);
// The same with UTF-16 names, as the NT family hands them over (names the
// ANSI code page cannot spell among them).
std::string WideDropFilesBytes(const std::vector<std::wstring>& paths);

// How often GetData was answered with data (all objects together).
int TestDataObjectDeliveries();
