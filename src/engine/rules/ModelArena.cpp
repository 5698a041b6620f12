#include "ModelArena.h"

#include "base/memory/HugePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace Tesserin::Engine {

ModelArena::~ModelArena() {
    for (const Pages& pages : adopted)
        munmap(pages.start, pages.size);
}

namespace {

using Base::Memory::hugePageSize;

// `size` bytes (a multiple of hugePageSize) of fresh pages on a huge-page boundary, which the
// kernel is asked to back with huge pages: a large model then takes one page fault per
// 2 MiB instead of one per 4 KiB. Null when no such mapping can be made.
std::byte* mapHugeBlock(size_t size) {
    const size_t span = size + hugePageSize;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::byte*>(mapped);
    const size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % hugePageSize;
    const size_t head = misalignment == 0 ? 0 : hugePageSize - misalignment;
    if (head > 0)
        munmap(start, head);
    munmap(start + head + size, hugePageSize - head);
    Base::Memory::preferHugePages(start + head, size);
    return start + head;
}

} // namespace

void* ModelArena::allocateInNewBlock(size_t size, size_t alignment) {
    // Blocks double up to a megabyte, so that a small script takes little and a large one
    // few blocks; an array larger than that gets a block of its own size. Past a few
    // megabytes blocks are huge pages, of which only the last is ever partly unused.
    constexpr size_t largestBlock = size_t(1) << 20;
    constexpr size_t hugeBlocksFrom = size_t(8) << 20;
    std::byte* block = nullptr;
    size_t blockSize = 0;
    if (reservedBytes >= hugeBlocksFrom) {
        blockSize = (size + alignment + hugePageSize - 1) / hugePageSize * hugePageSize;
        block = mapHugeBlock(blockSize);
        if (block)
            adoptPages(block, blockSize);
    }
    if (!block) {
        blockSize = std::max(nextBlockSize, size + alignment);
        nextBlockSize = std::min(nextBlockSize * 2, largestBlock);
        // Not zeroed: every byte is written by the object made in it.
        blocks.emplace_back(new std::byte[blockSize]);
        block = blocks.back().get();
    }
    reservedBytes += blockSize;
    next = block;
    left = blockSize;

    const size_t padding =
        (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
    std::byte* result = next + padding;
    next = result + size;
    left -= padding + size;
    return result;
}

} // namespace Tesserin::Engine
