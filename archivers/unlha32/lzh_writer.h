#pragma once
// Writing a new archive file: a buffered writer that can go back to patch a
// header, and the compression of one source file into a member.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/common/source_files.h"
#include "archivers/unlha32/lzh_header.h"

struct LzhFileWriter {
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t position = 0;  // Where the next byte goes.
    std::vector<uint8_t> buffer;
    bool failed = false;
};

bool LzhBeginWriter(LzhFileWriter* writer, const char* path);
bool LzhWriteBytes(LzhFileWriter* writer, const void* data, size_t size);
// Writes out the buffer: the file's position is then the writer's, for
// copying bytes into the file directly.
bool LzhFlushWriter(LzhFileWriter* writer);
// Moves back to `offset` and cuts what follows (in the buffer, or in the file).
bool LzhTruncateAt(LzhFileWriter* writer, uint64_t offset);
// Overwrites bytes already written at `offset`; the position stays.
bool LzhOverwriteAt(LzhFileWriter* writer, uint64_t offset, const std::vector<uint8_t>& bytes);
bool LzhFinishWriter(LzhFileWriter* writer);  // Flushes and closes.
void LzhAbandonWriter(LzhFileWriter* writer); // Closes without caring.
// The writer as an LzhWriter for the codec.
LzhWriter LzhCodecWriter(LzhFileWriter* writer);

// Which methods -jm<m> asks for: '0' lh0, '1' lh1, '2' lh5, '3' lh6, '4' lh7,
// 'a' the smallest of lh5, lh6 and lh7 per member. False for another letter.
bool LzhMethodsForSwitch(char letter, std::vector<LzhMethod>* methods);

enum class LzhAddStatus { Ok, SourceError, WriteError };

// Writes one member for `source` (a file or a folder entry) under `storedName`
// at the writer's position. A member that compression does not make smaller
// is stored (-lh0-). With a SourceError the writer is back where it started.
LzhAddStatus LzhWriteMember(LzhFileWriter* writer, const ArcSourceFile& source, const std::string& storedName,
                            const std::vector<LzhMethod>& methods, bool keepAllAttributes, std::string* methodUsed);
