#pragma once
// PackedLoop: a transformation loop as the rule model keeps it, with only the parts its
// transformation sets. A script can hold a million loops that all differ ("{ x 1 } q
// { x 2 } q ..."), and the full transformation (a 4x4 matrix and the colour change) is
// 88 bytes; a move alone is 20 bytes here, a turn or scaling without a colour change 56.
// The builder unpacks a loop once per walk, so that stepping through its iterations costs
// what it cost with the full transformation, and the unpacked numbers are the packed ones
// bit for bit.

#include "ModelArena.h"
#include "TransformationLoop.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace Tesserin::Engine {

class PackedLoop {
public:
    // `loop` packed into `arena`, which keeps it as long as it lives.
    static const PackedLoop* pack(ModelArena& arena, const TransformationLoop& loop);

    int count() const { return loopCount; }
    // The transformation as it was packed, every number bit for bit.
    Transformation transformation() const;
    // The loop's bytes: the header and the numbers that follow it.
    size_t size() const;

private:
    enum class Frame : std::uint8_t { Unchanged, Move, Affine, Full };
    enum class Colour : std::uint8_t { Unchanged, Relative, Absolute };

    static Frame frameOf(const Tesserin::Base::Math::Float4x4& m);
    static Colour colourOf(const Transformation& t);
    // The entries of the matrix that `frame` keeps, in their order: `count` of them.
    static const int* entriesOf(Frame frame, int& count);
    static size_t sizeOf(Frame frame, Colour colour);
    static PackedLoop* packInto(std::byte* at, const TransformationLoop& loop, Frame frame,
                                Colour colour);
    const float* numbers() const;

    // Eight bytes, followed by the numbers.
    std::int32_t loopCount = 1;
    Frame frame = Frame::Unchanged;
    Colour colour = Colour::Unchanged;
    std::uint16_t unused = 0;
};

static_assert(sizeof(PackedLoop) == 8);

// An action's loops, in the order written. Each loop is kept once and the list points at
// it, so that "1 * { } 1 * { } ..." under one call costs a pointer a loop, and calls with
// the same loops share one list. An action of one loop points at the loop itself, and its
// list points into the action.
class LoopList {
public:
    class Iterator {
    public:
        explicit Iterator(const PackedLoop* const* at) : at(at) {}
        const PackedLoop& operator*() const { return **at; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        const PackedLoop* const* at;
    };

    LoopList() = default;
    LoopList(const PackedLoop* const* loops, qsizetype count) : loops(loops), length(count) {}

    Iterator begin() const { return Iterator(loops); }
    Iterator end() const { return Iterator(loops + length); }
    // Where the list is kept: two actions with the same loops (more than one) share it.
    const PackedLoop* const* data() const { return loops; }
    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }
    const PackedLoop& operator[](qsizetype i) const { return *loops[i]; }
    const PackedLoop& at(qsizetype i) const { return *loops[i]; }

private:
    const PackedLoop* const* loops = nullptr;
    qsizetype length = 0;
};

} // namespace Tesserin::Engine
