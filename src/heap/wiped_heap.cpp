// Freed memory keeps nothing of what it held. Codes and passwords pass through
// many short-lived texts on their way to and from the windows (the toolkit's
// own strings among them); each block is overwritten with zeros as it is
// handed back, so a lock leaves no copy behind in memory that was freed, and a
// core dump or swapped page of a locked program shows none. Every allocation
// of the process goes through here: the C library's own, the C++ runtime's and
// the toolkit's.
//
// The C library's allocator does the work; only the release is wrapped. Builds
// with a sanitizer keep the sanitizer's allocator, which replaces these calls
// itself.
#include "heap/wiped_heap.h"

#include <malloc.h>
#include <string.h>

#include <cstddef>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_HEAP_SANITIZED
#endif
#endif
#else
#define KORVANE_HEAP_SANITIZED
#endif

#ifndef KORVANE_HEAP_SANITIZED
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, std::size_t size);

void free(void* block) noexcept {
    if (block != nullptr) {
        explicit_bzero(block, malloc_usable_size(block));
        __libc_free(block);
    }
}

// A block that grows is moved by hand, so the old place is wiped as well; one
// that shrinks wipes the part it gives back.
void* realloc(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return __libc_malloc(size);
    }
    if (size == 0) {
        free(block);
        return nullptr;
    }
    const std::size_t held = malloc_usable_size(block);
    if (size <= held) {
        explicit_bzero(static_cast<char*>(block) + size, held - size);
        return __libc_realloc(block, size);
    }
    void* moved = __libc_malloc(size);
    if (moved != nullptr) {
        memcpy(moved, block, held);
        free(block);
    }
    return moved;
}
}  // extern "C"
#endif

bool FreedMemoryIsWiped() {
#ifdef KORVANE_HEAP_SANITIZED
    return false;
#else
    return true;
#endif
}
