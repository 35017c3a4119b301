#pragma once
// The report text a command function writes into its caller's output buffer.
// Never more than the size the caller gives is written, terminating zero
// included; a report that does not fit ends cleanly (not inside a double-byte
// character) and is marked as cut.
#include <cstddef>

struct ArcReport {
    char* buffer = nullptr;
    size_t capacity = 0;  // Bytes we may write, terminating zero included.
    size_t length = 0;
    bool cut = false;
};

// `buffer` may be null and `size` 0: the report is then dropped.
void ArcBeginReport(ArcReport* report, char* buffer, unsigned long size);
// Appends one line (the text and CR LF).
void ArcReportLine(ArcReport* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends text as it is, without a line end.
void ArcReportText(ArcReport* report, const char* text);
