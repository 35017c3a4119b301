// Shared pieces of the archiver benchmarks: a clock, the mixed corpus they
// all compress, and the line format of their figures.
#pragma once

#include <cstdint>
#include <string>

// Seconds from an arbitrary start, with the resolution of the performance counter.
double Now();

// Writes the mixed corpus into the folder (which must exist): 64 files of
// 1125 KB, 16 of each kind (prose-like text, program source, binary records
// with small numbers, noise that does not compress). Returns its size in bytes.
uint64_t WriteMixedCorpus(const std::string& folder);

uint64_t FileSize(const std::string& path);

// One figure line: what was measured, its speed, time and (when above 0) ratio.
void PrintSpeedLine(const char* what, double megabytes, double seconds, double ratio);
