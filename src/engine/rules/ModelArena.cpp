#include "ModelArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace Tesserin::Engine {

ModelArena::~ModelArena() {
    for (const Pages& pages : adopted)
        munmap(pages.start, pages.size);
}

void* ModelArena::allocateInNewBlock(size_t size, size_t alignment) {
    // Blocks double up to a megabyte, so that a small script takes little and a large one
    // few blocks; an array larger than that gets a block of its own size.
    constexpr size_t largestBlock = size_t(1) << 20;
    const size_t blockSize = std::max(nextBlockSize, size + alignment);
    nextBlockSize = std::min(nextBlockSize * 2, largestBlock);
    // Not zeroed: every byte is written by the object made in it.
    blocks.emplace_back(new std::byte[blockSize]);
    reservedBytes += blockSize;
    next = blocks.back().get();
    left = blockSize;

    const size_t padding =
        (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
    std::byte* result = next + padding;
    next = result + size;
    left -= padding + size;
    return result;
}

} // namespace Tesserin::Engine
