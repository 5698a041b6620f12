/*
 * Grows one byte buffer, on the heap up to largestCopied and in anonymous pages beyond that, then
 * gives its contents to an arena. The mapped flag records which kind the buffer is, and so whether
 * munmap or free must end it.
 */
#include "GrowingArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace Tesserin::Engine {

namespace {

size_t pageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundUpToPages(size_t size) {
    const size_t page = pageSize();
    return (size + page - 1) / page * page;
}

} // namespace

GrowingBytes::~GrowingBytes() {
    release();
}

void GrowingBytes::release() {
    if (mapped)
        munmap(bytes, capacity);
    else
        std::free(bytes);
    bytes = nullptr;
    capacity = 0;
    used = 0;
    mapped = false;
}

void GrowingBytes::grow(size_t needed) {
    // Doubling keeps regrowth rare: a full 4096-byte buffer asked for 32 more bytes goes to 8192.
    const size_t wanted = std::max({needed, capacity * 2, size_t(4096)});
    // A mapped buffer never takes this branch: its capacity already exceeds largestCopied, and
    // wanted is at least twice that.
    if (wanted <= largestCopied) {
        void* grown = std::realloc(bytes, wanted);
        if (!grown)
            throw std::bad_alloc();
        bytes = static_cast<std::byte*>(grown);
        capacity = wanted;
        return;
    }
    const size_t pages = roundUpToPages(wanted);
    if (mapped) {
        // Moves the pages rather than copying them; untouched ones cost nothing.
        void* grown = mremap(bytes, capacity, pages, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        bytes = static_cast<std::byte*>(grown);
        capacity = pages;
        return;
    }
    void* fresh = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        throw std::bad_alloc();
    // If the very first request is this large, bytes is still null and there is nothing to copy.
    if (used > 0)
        std::memcpy(fresh, bytes, used);
    std::free(bytes);
    bytes = static_cast<std::byte*>(fresh);
    capacity = pages;
    mapped = true;
}

std::byte* GrowingBytes::handOver(ModelArena& arena, size_t alignment) {
    if (used == 0)
        return nullptr;
    if (!mapped) {
        auto* copy = static_cast<std::byte*>(arena.allocate(used, alignment));
        std::memcpy(copy, bytes, used);
        used = 0; // the heap block stays for the next array
        return copy;
    }
    // The pages past the end go back; the rest become the arena's.
    const size_t kept = roundUpToPages(used);
    // With 4096-byte pages, 300000 used bytes keep 74 pages, or 303104 bytes.
    if (kept < capacity)
        munmap(bytes + kept, capacity - kept);
    std::byte* given = bytes;
    arena.adoptPages(given, kept);
    // The arena unmaps these pages from now on, so the buffer must forget them or release() would
    // unmap them a second time.
    bytes = nullptr;
    capacity = 0;
    used = 0;
    mapped = false;
    return given;
}

} // namespace Tesserin::Engine
