#pragma once
// TransformationLoop: "count * { ... }" in a rule call; a brace list without a count is a
// loop of count 1. A count of 0 or less runs as if it were 1.

#include "Transformation.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tesserin::Engine {

struct TransformationLoop {
    TransformationLoop(int c, const Transformation& t) : count(c), transformation(t) {}

    // Whether both have the same count and the very same numbers, bit for bit (so that
    // -0 and 0 differ), so that one can stand for the other.
    bool identicalTo(const TransformationLoop& other) const {
        const Transformation& a = transformation;
        const Transformation& b = other.transformation;
        for (int i = 0; i < 16; ++i) {
            if (bits(a.matrix[i]) != bits(b.matrix[i]))
                return false;
        }
        return count == other.count && a.absoluteColor == b.absoluteColor &&
               bits(a.deltaHue) == bits(b.deltaHue) &&
               bits(a.scaleSaturation) == bits(b.scaleSaturation) &&
               bits(a.scaleBrightness) == bits(b.scaleBrightness) &&
               bits(a.scaleAlpha) == bits(b.scaleAlpha);
    }

    int count;
    Transformation transformation;

private:
    static std::uint32_t bits(float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    }
};

// Loop lists are kept in the rule collection's arena, which never destroys what it holds.
static_assert(std::is_trivially_destructible_v<TransformationLoop>);

// An action's loops, in the order written. Each loop is kept once and the list points at
// it, so that "1 * { } 1 * { } ..." under one call costs a pointer a loop, and calls with
// the same loops share one list.
class LoopList {
public:
    class Iterator {
    public:
        explicit Iterator(const TransformationLoop* const* at) : at(at) {}
        const TransformationLoop& operator*() const { return **at; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        const TransformationLoop* const* at;
    };

    LoopList() = default;
    LoopList(const TransformationLoop* const* loops, qsizetype count)
        : loops(loops), length(count) {}

    Iterator begin() const { return Iterator(loops); }
    Iterator end() const { return Iterator(loops + length); }
    // Where the list is kept: two actions with the same loops share it.
    const TransformationLoop* const* data() const { return loops; }
    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }
    const TransformationLoop& operator[](qsizetype i) const { return *loops[i]; }
    const TransformationLoop& at(qsizetype i) const { return *loops[i]; }

private:
    const TransformationLoop* const* loops = nullptr;
    qsizetype length = 0;
};

} // namespace Tesserin::Engine
