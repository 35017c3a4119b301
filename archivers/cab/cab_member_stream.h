#pragma once
// Delivering members' data: each folder that holds a wanted member is decoded
// from its start up to the end of the last wanted member, and every block's
// bytes go to the members whose ranges they cover (members of one folder lie
// end to end in its uncompressed stream).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archivers/cab/cab_archive.h"
#include "archivers/cab/cab_folder_reader.h"

struct CabMemberSink {
    void* context = nullptr;
    // The member's data begins; false skips it (the caller reports why).
    bool (*begin)(void* context, size_t member) = nullptr;
    void (*write)(void* context, size_t member, const uint8_t* data, size_t size) = nullptr;
    // The member ends: Ok when all its bytes were delivered.
    void (*end)(void* context, size_t member, CabDecodeStatus status) = nullptr;
};

// `wanted` lists member indexes (each once) whose `unreadable` text is empty.
// Members are begun in folder order, by offset.
void CabDeliverMembers(CabArchive* archive, const std::vector<size_t>& wanted, const CabMemberSink& sink);
