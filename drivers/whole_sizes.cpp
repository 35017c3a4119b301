#include "drivers/whole_sizes.h"

namespace {

// One table at a time: the sizes belong to the entry array they were noted for.
const ArchiveEntry* SizesOwner = nullptr;
int32_t SizesNoted = 0;
uint64_t Sizes[EntryTableCapacity + 1];

}  // namespace

void BeginWholeSizes(const ArchiveEntry* entries) {
    SizesOwner = entries;
    SizesNoted = 0;
}

void NoteWholeSize(const ArchiveEntry* entries, int32_t index, uint64_t size) {
    if (entries != SizesOwner || index < 0 || index > EntryTableCapacity) return;
    // Positions not noted in between take the record's size.
    for (; SizesNoted < index; ++SizesNoted) Sizes[SizesNoted] = entries[SizesNoted].uncompressedSize;
    Sizes[index] = size;
    if (SizesNoted <= index) SizesNoted = index + 1;
}

uint64_t WholeSizeOf(const ArchiveEntry* entries, int32_t index) {
    if (entries == SizesOwner && index >= 0 && index < SizesNoted) return Sizes[index];
    return index >= 0 && index <= EntryTableCapacity ? entries[index].uncompressedSize : 0;
}
