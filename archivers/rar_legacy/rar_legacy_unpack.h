#pragma once
// Decoders of the RAR compression methods before RAR 5: the RAR 1.5 adaptive
// scheme, RAR 2.0 LZ with its audio mode, and the RAR 2.9 to 4.x method (LZ,
// PPMd variant H and the standard filters). The caller finds the packed data of
// a member (decrypted and joined across volumes) and hands it over through a
// byte source; the decoded bytes leave through a byte sink. Plain C++ without
// any system header, so that it builds for the target and natively (fuzz/).
#include <cstddef>
#include <cstdint>

namespace rar_legacy {

// Packed bytes of one member (already decrypted and joined across volumes by the caller).
// read returns the number of bytes placed in buffer; 0 means the packed data has ended (or failed).
struct ByteSource {
    void* context;
    size_t (*read)(void* context, uint8_t* buffer, size_t size);
};

// Decoded bytes; write returns false to stop (cancel, disk full): Unpack then returns stopped.
struct ByteSink {
    void* context;
    bool (*write)(void* context, const uint8_t* data, size_t size);
};

enum class UnpackResult { ok, damaged, stopped, out_of_memory, unsupported };

// Holds the window, tables, PPMd model and filters; lives across the members of
// a solid archive.
struct Unpacker;

// method_version is the header's "version needed to extract": 15 (RAR 1.5), 20
// and 26 (RAR 2.x), 29 and 36 (RAR 2.9/3.x/4.x). window_size is the dictionary
// size from the file header flags (64 KB..4 MB). Returns null when the version
// is unknown, the window is larger than 4 MB, or memory cannot be had.
Unpacker* CreateUnpacker(unsigned method_version, size_t window_size);
void DestroyUnpacker(Unpacker* unpacker);

// Decodes exactly unpacked_size bytes of one member. solid_continuation: keep
// the window and tables of the previous member (solid archive); false: start
// afresh. Never reads or writes out of bounds, never loops forever and never
// allocates more than the format allows (the PPMd model is at most 256 MB),
// whatever the input. A member that needs a filter program other than the
// standard ones gives unsupported.
UnpackResult Unpack(Unpacker* unpacker, ByteSource source, ByteSink sink, uint64_t unpacked_size,
                    bool solid_continuation);

}  // namespace rar_legacy
