// A console tool for runner tests. It prints each argument it received in
// brackets, one a line, to its standard output, a line to its standard error,
// and copies the argument lines to the file named by ECHO_ARGS_RECORD (the
// capture file is deleted after a run), followed by the folder it ran in as
// "{folder}". The command line exactly as the process received it goes to the
// file named by ECHO_ARGS_COMMAND_LINE. Exits with ECHO_ARGS_EXIT (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = getenv("ECHO_ARGS_RECORD");
    FILE* copy = record ? fopen(record, "wb") : nullptr;
    for (int i = 1; i < argc; ++i) {
        printf("[%s]\n", argv[i]);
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
    const char* code = getenv("ECHO_ARGS_EXIT");
    return code ? atoi(code) : 0;
}
