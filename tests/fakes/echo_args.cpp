// A console tool for runner tests. It prints each argument it received in
// brackets, one a line, to its standard output, a line to its standard error,
// and copies the argument lines to the file named by ECHO_ARGS_RECORD (the
// capture file is deleted after a run), followed by the folder it ran in as
// "{folder}". The command line exactly as the process received it goes to the
// file named by ECHO_ARGS_COMMAND_LINE. With ECHO_ARGS_QUIET set, nothing of
// the arguments goes to the standard output (a tool that does not repeat its
// password). ECHO_ARGS_TOUCH names a file it creates, as a tool that writes
// its result there. Copied as Rar.exe, gcac.exe or 777.exe it stands in for
// those tools. Exits with ECHO_ARGS_EXIT (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = getenv("ECHO_ARGS_RECORD");
    FILE* copy = record ? fopen(record, "wb") : nullptr;
    const bool quiet = getenv("ECHO_ARGS_QUIET") != nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!quiet) printf("[%s]\n", argv[i]);
        if (copy) fprintf(copy, "[%s]\n", argv[i]);
    }
    fprintf(stderr, "echo_args: %d arguments\n", argc - 1);
    if (copy) {
        char folder[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof folder, folder);
        fprintf(copy, "{%s}\n", folder);
        fclose(copy);
    }
    const char* lineRecord = getenv("ECHO_ARGS_COMMAND_LINE");
    if (FILE* line = lineRecord ? fopen(lineRecord, "wb") : nullptr) {
        fputs(GetCommandLineA(), line);
        fclose(line);
    }
    if (const char* touch = getenv("ECHO_ARGS_TOUCH")) {
        if (FILE* made = fopen(touch, "wb")) {
            fputs("made by the tool", made);
            fclose(made);
        }
    }
    const char* code = getenv("ECHO_ARGS_EXIT");
    return code ? atoi(code) : 0;
}
