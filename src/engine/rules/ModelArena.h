#pragma once
// ModelArena: the memory of one script's rule model. A script of a megabyte makes hundreds of
// thousands of rules, actions and loop lists that all live exactly as long as their rule
// collection; taking them from large blocks instead of one heap allocation each saves the
// allocator's time and bookkeeping. Nothing is freed before the arena goes.
//
// The arena hands out memory; whoever makes an object in it also destroys it (the rule
// collection its rules). Actions and loop lists hold plain values and need no destruction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tesserin::Engine {

class ModelArena {
public:
    ModelArena() = default;
    ModelArena(const ModelArena&) = delete;
    ModelArena& operator=(const ModelArena&) = delete;

    void* allocate(size_t size, size_t alignment) {
        // Nearly every request fits the current block: that path is a few instructions.
        const size_t padding =
            (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
        if (next && padding + size <= left) {
            std::byte* result = next + padding;
            next = result + size;
            left -= padding + size;
            return result;
        }
        return allocateInNewBlock(size, alignment);
    }

    template <typename T, typename... Args> T* make(Args&&... args) {
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // The bytes taken from the heap so far.
    size_t reserved() const { return reservedBytes; }

    // Keeps pages mapped elsewhere (see GrowingArray) and unmaps them when the arena goes.
    void adoptPages(std::byte* pages, size_t size) { adopted.push_back({pages, size}); }
    ~ModelArena();

private:
    void* allocateInNewBlock(size_t size, size_t alignment);

    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    size_t left = 0;
    size_t nextBlockSize = 4096;
    size_t reservedBytes = 0;
    struct Pages {
        std::byte* start;
        size_t size;
    };
    std::vector<Pages> adopted;
};

} // namespace Tesserin::Engine
