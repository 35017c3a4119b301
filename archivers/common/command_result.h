#pragma once
// What the reading commands of every library report the same way: the first
// error of a command that goes on after it, list names that matched nothing,
// a damaged archive, and the two places a decoder's output goes (nowhere for
// a test, the member's output file for an extraction).
#include <cstddef>
#include <cstdint>
#include <string>

#include "archivers/common/member_match.h"
#include "archivers/common/report.h"

// Keeps the first error of an operation that goes on after it.
void ArcNoteError(int* result, int error);

// "<name>: no such member" for each list name that matched nothing (ArcErrorNoMatch).
void ArcReportUnmatched(const ArcMemberSelection& selection, ArcReport* report, int* result);

// "The archive is damaged: <damage>." (ArcErrorHeaderBroken); nothing when `damage` is empty.
void ArcReportDamage(const std::string& damage, ArcReport* report, int* result);

// Decoder outputs: ArcDiscardBytes drops the bytes; ArcWriteToOutput writes
// them to the ArcOutputFile given as `context`.
bool ArcDiscardBytes(void* context, const uint8_t* data, size_t size);
bool ArcWriteToOutput(void* context, const uint8_t* data, size_t size);
