#include "drivers/driver_messages.h"

#include <cstring>

#include "common/path_utils.h"
#include "common/text.h"

static const char MissingComponentSentence[] =
    "が起動中に移動または削除された可能性があるので処理できません";

void FormatMissingComponentText(const char* name, char* destination, size_t capacity) {
    if (capacity == 0) return;
    // Room for the name: everything but the two quotes, the line break, the
    // sentence and the terminating zero.
    size_t fixed = 1 + 1 + 1 + strlen(MissingComponentSentence) + 1;
    CopyText(destination, capacity, "\"");
    if (capacity > fixed) {
        size_t nameRoom = capacity - fixed + 1;  // AppendText's capacity counts the zero.
        char shown[MAX_PATH * 2];
        size_t used = nameRoom < sizeof shown ? nameRoom : sizeof shown;
        CopyText(shown, used, name ? name : "");
        AppendText(destination, capacity, shown);
    }
    AppendText(destination, capacity, "\"\n");
    AppendText(destination, capacity, MissingComponentSentence);
}

void ReportMissingComponent(HWND owner, const char* name) {
    char text[MissingComponentTextCapacity];
    FormatMissingComponentText(name, text, sizeof text);
    MessageBoxA(owner, text, "超警告", MB_OK | MB_ICONERROR);
}

void ShowTestVerdict(HWND owner, int32_t checkAnswer) {
    MessageBoxA(owner, checkAnswer ? "書庫は正常です" : "書庫は異常です", "検査結果", MB_OK);
}

void ShowTestNotSupported(HWND owner) {
    MessageBoxA(owner, "現在未対応です", "お知らせ", MB_OK | MB_ICONINFORMATION);
}

void ShowAceTestNotSupported(HWND owner) {
    MessageBoxA(owner, "ACE書庫の検査は未対応です", "検査結果", MB_OK);
}

void ReportCommandRefused(HWND owner, CommandRefusal reason) {
    const char* text = reason == CommandRefusedTooLong
                           ? "コマンド行が長すぎるため処理できません\r\n"
                             "選択するファイルの数を減らしてください"
                           : "パスに使えない文字(\")が含まれているため処理できません";
    MessageBoxA(owner, text, "警告", MB_OK | MB_ICONWARNING);
}

void FormatFailureText(int32_t code, const char* report, char* destination, size_t capacity) {
    if (capacity == 0) return;
    FormatText(destination, capacity, "処理中にエラーが発生しました(コード 0x%X)", (unsigned)code);
    if (!report || !*report) return;
    size_t used = strlen(destination);
    const char marker[] = "\r\n…";
    // Room for the blank line, the report and the marker.
    if (used + 4 + sizeof marker >= capacity) return;
    AppendText(destination, capacity, "\r\n\r\n");
    used += 4;
    size_t room = capacity - used - sizeof marker;
    size_t length = strlen(report);
    if (length <= room + sizeof marker - 1) {
        AppendText(destination, capacity, report);
        return;
    }
    // Cut after the last whole line that fits.
    size_t cut = room;
    while (cut > 0 && report[cut - 1] != '\n') --cut;
    if (cut == 0) {
        // One long line: cut on a character boundary.
        cut = 0;
        while (cut < room) {
            size_t step = CharLength(report + cut);
            if (step == 0) break;
            if (cut + step > room) break;
            cut += step;
        }
    }
    memcpy(destination + used, report, cut);
    destination[used + cut] = '\0';
    // The marker follows the last line's own line end, or starts one.
    AppendText(destination, capacity, cut > 0 && report[cut - 1] == '\n' ? "…" : marker);
}

void ReportLibraryFailure(HWND owner, int32_t code, const char* report) {
    char text[FailureTextCapacity];
    FormatFailureText(code, report, text, sizeof text);
    MessageBoxA(owner, text, "警告", MB_OK | MB_ICONWARNING);
}
