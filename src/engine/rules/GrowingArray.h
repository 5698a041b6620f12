#pragma once
// GrowingArray: a rule body or loop list while the parser reads it, handed to the rule
// collection's arena once complete. A body can hold millions of actions: a vector would
// copy it at every doubling and then once more into the arena, so that reading it took
// three or four times its size. Here a large array lives in pages of its own that grow
// without being copied (the kernel moves them) and are handed to the arena as they are;
// only a small array is copied into the arena, and its buffer is kept for the next one.

#include "ModelArena.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Tesserin::Engine {

// The untyped storage of a GrowingArray.
class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes();
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    // Room for `size` more bytes at the end, returned; counted as used.
    std::byte* extend(size_t size) {
        if (capacity - used < size)
            grow(used + size);
        std::byte* at = bytes + used;
        used += size;
        return at;
    }
    size_t size() const { return used; }
    std::byte* data() const { return bytes; }
    // The used bytes moved into `arena`, which keeps them as long as it lives; empty after.
    // Null when nothing is used.
    std::byte* handOver(ModelArena& arena, size_t alignment);
    void clear() { used = 0; }
    void shrink(size_t size) { used = size < used ? size : used; }

    // Arrays up to this size grow on the heap and are copied into the arena.
    static constexpr size_t largestCopied = size_t(256) << 10;

private:
    void grow(size_t needed);
    void release();

    std::byte* bytes = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    bool mapped = false; // pages of its own, rather than a heap block
};

template <typename T> class GrowingArray {
    // The element's own size, also where the element is a pointer.
    static constexpr size_t elementSize = sizeof(T); // NOLINT(bugprone-sizeof-expression)
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    void push_back(const T& value) { new (storage.extend(elementSize)) T(value); }
    template <typename... Args> void emplace_back(Args&&... args) {
        new (storage.extend(elementSize)) T(std::forward<Args>(args)...);
    }
    // The last element; the array must not be empty.
    T& back() { return data()[size() - 1]; }
    T* data() { return reinterpret_cast<T*>(storage.data()); }
    qsizetype size() const { return qsizetype(storage.size() / elementSize); }
    bool empty() const { return storage.size() == 0; }
    void clear() { storage.clear(); }
    // Drops the elements from `count` on.
    void shrink(qsizetype count) { storage.shrink(size_t(count) * elementSize); }
    // The elements moved into `arena`, in order; the array is left empty. Null when empty.
    T* handOver(ModelArena& arena) {
        return reinterpret_cast<T*>(storage.handOver(arena, alignof(T)));
    }

private:
    GrowingBytes storage;
};

} // namespace Tesserin::Engine
