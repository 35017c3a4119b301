// The allocation of the bundled libraries, with the failure that tests can ask
// for (see ArcArmAllocationFailure in exports.h). Each library links the kit
// statically, so this operator new is the one of that library alone.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "archivers/common/exports.h"

namespace {

// How many allocations are left before the one that fails; 0 when none fails.
std::atomic<long> allocationsBeforeFailure{0};
// The number the environment gave the last call that read it (0: none).
std::atomic<long> requestedFailure{0};

}  // namespace

void ArcArmAllocationFailure() {
    char text[16];
    DWORD length = GetEnvironmentVariableA("ARCHIVER_FAIL_ALLOCATION", text, sizeof text);
    long count = length > 0 && length < sizeof text ? strtol(text, nullptr, 10) : 0;
    if (count < 0) count = 0;
    requestedFailure.store(count, std::memory_order_relaxed);
    allocationsBeforeFailure.store(count, std::memory_order_relaxed);
}

void ArcArmAllocationFailureAsBefore() {
    allocationsBeforeFailure.store(requestedFailure.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void ArcDisarmAllocationFailure() { allocationsBeforeFailure.store(0, std::memory_order_relaxed); }

// The ordinary operator new (malloc, the new handler, std::bad_alloc when
// memory is out), which also fails on the allocation the hook names. The
// exports catch what it throws.
void* operator new(std::size_t size) {
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) > 0 &&
        allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 1)
        throw std::bad_alloc();
    for (;;) {
        void* block = std::malloc(size ? size : 1);
        if (block) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
