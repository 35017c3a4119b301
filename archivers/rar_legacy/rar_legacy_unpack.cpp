#include "archivers/rar_legacy/rar_legacy_unpack.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "archivers/rar_legacy/rar_legacy_state.h"

namespace rar_legacy {

void WriteData(Unpacker& u, const uint8_t* data, size_t size) {
    if (u.stopped) return;
    uint64_t left = u.written < u.dest_size ? u.dest_size - u.written : 0;
    size_t now = size < left ? size : size_t(left);
    u.written += size;
    if (now != 0 && !u.sink.write(u.sink.context, data, now)) u.stopped = true;
}

void WriteArea(Unpacker& u, size_t start, size_t end) {
    if (end == start) return;
    if (end < start) {
        WriteData(u, u.window + start, kWindowSize - start);
        WriteData(u, u.window, end);
    } else {
        WriteData(u, u.window + start, end - start);
    }
}

Unpacker* CreateUnpacker(unsigned method_version, size_t window_size) {
    switch (method_version) {
        case 15: case 20: case 26: case 29: case 36: break;
        default: return nullptr;
    }
    if (window_size > kWindowSize) return nullptr;
    Unpacker* u = new (std::nothrow) Unpacker();
    if (u == nullptr) return nullptr;
    u->version = method_version;
    u->window = static_cast<uint8_t*>(std::calloc(kWindowSize, 1));
    u->in.buffer = static_cast<uint8_t*>(std::calloc(BitInput::kDataSize + BitInput::kMargin, 1));
    PpmConstruct(u->ppm);
    if (u->window == nullptr || u->in.buffer == nullptr) {
        DestroyUnpacker(u);
        return nullptr;
    }
    return u;
}

void DestroyUnpacker(Unpacker* u) {
    if (u == nullptr) return;
    PpmFree(u->ppm);
    std::free(u->window);
    std::free(u->in.buffer);
    delete u;
}

UnpackResult Unpack(Unpacker* u, ByteSource source, ByteSink sink, uint64_t unpacked_size, bool solid) {
    if (u == nullptr) return UnpackResult::damaged;
    // Nothing to continue from: a solid member handed over first starts afresh.
    if (!u->started) solid = false;
    u->started = true;
    u->sink = sink;
    u->dest_size = unpacked_size;
    u->produced = 0;
    u->written = 0;
    u->stopped = false;
    u->damaged = false;
    u->unsupported = false;
    u->out_of_memory = false;
    if (!solid) {
        u->unp_ptr = u->wr_ptr = 0;
        std::memset(u->old_dist, 0, sizeof(u->old_dist));
        u->old_dist_ptr = 0;
        u->last_dist = 0;
        u->last_length = 0;
    } else {
        u->wr_ptr = u->unp_ptr;
    }
    u->in.Start(source);
    // An empty member may still carry the end of its stream (a table switch
    // that the next member of a solid archive relies on).
    if (unpacked_size != 0 || u->in.top != 0) {
        switch (u->version) {
            case 15: Unpack15(*u, solid); break;
            case 20: case 26: Unpack20(*u, solid); break;
            default: Unpack29(*u, solid); break;
        }
    }
    if (u->stopped) return UnpackResult::stopped;
    if (u->out_of_memory) return UnpackResult::out_of_memory;
    if (u->unsupported) return UnpackResult::unsupported;
    if (u->damaged || u->written < unpacked_size) return UnpackResult::damaged;
    return UnpackResult::ok;
}

}  // namespace rar_legacy
