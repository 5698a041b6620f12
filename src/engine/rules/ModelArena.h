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

    // The elements of `scratch` moved into the arena, in order; `scratch` is left empty.
    // Null for an empty scratch.
    template <typename T> T* take(std::vector<T>& scratch) {
        if (scratch.empty())
            return nullptr;
        T* array = static_cast<T*>(allocate(sizeof(T) * scratch.size(), alignof(T)));
        std::uninitialized_move(scratch.begin(), scratch.end(), array);
        scratch.clear();
        return array;
    }

    // The bytes taken from the heap so far.
    size_t reserved() const { return reservedBytes; }

private:
    void* allocateInNewBlock(size_t size, size_t alignment);

    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    size_t left = 0;
    size_t nextBlockSize = 4096;
    size_t reservedBytes = 0;
};

} // namespace Tesserin::Engine
