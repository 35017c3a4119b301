#include "archivers/common/report.h"

#include <cstdarg>
#include <string>

#include "archivers/common/kit_text.h"

void ArcBeginReport(ArcReport* report, char* buffer, unsigned long size) {
    *report = ArcReport();
    if (!buffer || size == 0) return;
    report->buffer = buffer;
    report->capacity = size;
    buffer[0] = '\0';
}

void ArcReportText(ArcReport* report, const char* text) {
    if (!report->buffer || report->cut) return;
    // The buffer is ours from the start: only our own terminated text is in it.
    if (!ArcAppendText(report->buffer + report->length, report->capacity - report->length, text))
        report->cut = true;
    while (report->length < report->capacity && report->buffer[report->length] != '\0') ++report->length;
}

void ArcReportLine(ArcReport* report, const char* format, ...) {
    if (!report->buffer || report->cut) return;
    va_list arguments;
    va_start(arguments, format);
    std::string line = ArcFormatStringV(format, arguments);
    va_end(arguments);
    line += "\r\n";
    ArcReportText(report, line.c_str());
}
