#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Message boxes the drivers show, always owned by the driver's owner window.

// Capacity of the missing-component text, terminating zero included.
constexpr size_t MissingComponentTextCapacity = 256;

// The missing-component text: the name in double quotes, a line break and the
// standard sentence. A name too long for the text is cut before its closing
// quote, whole characters only, so the sentence always shows in full.
void FormatMissingComponentText(const char* name, char* destination, size_t capacity);
// Shows that text with the caption "超警告".
void ReportMissingComponent(HWND owner, const char* name);

// The outcome of a test by full check: sound when the check answered nonzero.
void ShowTestVerdict(HWND owner, int32_t checkAnswer);
// "現在未対応です" / "お知らせ" (GCA, 777).
void ShowTestNotSupported(HWND owner);
// "ACE書庫の検査は未対応です" / "検査結果".
void ShowAceTestNotSupported(HWND owner);

// Why a command line was not handed to a library or tool.
enum CommandRefusal : int {
    CommandRefusedTooLong,     // It does not fit the command buffer.
    CommandRefusedQuoteInPath  // A path holds a double quote and would end its quotes early.
};
void ReportCommandRefused(HWND owner, CommandRefusal reason);

// The command function's answer when the user stopped the work in the
// library's progress window: the work ended cleanly and nothing is reported.
constexpr int32_t LibraryAnswerCancelled = 0x8016;

// Capacity of the failure text, terminating zero included: a report of
// thousands of lines is cut to what a message box can show.
constexpr size_t FailureTextCapacity = 2048;
// The failure text of a library that answered `code`: a sentence with the code,
// then the library's report (its first lines when long, cut after a whole line
// and marked with "…").
void FormatFailureText(int32_t code, const char* report, char* destination, size_t capacity);
// Shows that text with the caption "警告". For operations whose result window is
// off: a failure is never silent.
void ReportLibraryFailure(HWND owner, int32_t code, const char* report);
