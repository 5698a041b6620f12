#include "ModelArena.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Tesserin::Model {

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
    const Span span{next, next + blockSize};
    const auto byStart = [](const Span& a, const Span& b) {
        return std::less<const std::byte*>()(a.begin, b.begin);
    };
    spans.insert(std::upper_bound(spans.begin(), spans.end(), span, byStart), span);

    const size_t padding =
        (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
    std::byte* result = next + padding;
    next = result + size;
    left -= padding + size;
    return result;
}

bool ModelArena::owns(const void* object) const {
    const auto* at = static_cast<const std::byte*>(object);
    // The last block that starts at or before `at`, if `at` lies inside it. Comparing
    // pointers into different blocks goes through std::less, which orders any two.
    const auto after =
        std::upper_bound(spans.begin(), spans.end(), at, [](const std::byte* p, const Span& s) {
            return std::less<const std::byte*>()(p, s.begin);
        });
    if (after == spans.begin())
        return false;
    const Span& span = *(after - 1);
    return !std::less<const std::byte*>()(at, span.begin) &&
           std::less<const std::byte*>()(at, span.end);
}

} // namespace Tesserin::Model
