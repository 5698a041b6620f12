#pragma once
// TransformationLoop: "count * { ... }" in a rule call; a brace list without a count is a
// loop of count 1. A count of 0 or less runs as if it were 1. The value the parser reads;
// the rule model keeps it packed (see PackedLoop).

#include "Transformation.h"

#include <cstdint>
#include <cstring>

namespace Tesserin::Engine {

struct TransformationLoop {
    TransformationLoop() = default;
    TransformationLoop(int c, const Transformation& t) : count(c), transformation(t) {}

    // Whether both have the same count and the very same numbers, bit for bit (so that -0
    // and 0 differ), so that one can stand for the other.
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

    int count = 1;
    Transformation transformation;

    // A number's bits: two numbers are the same number only where these are.
    static std::uint32_t bits(float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    }
};

} // namespace Tesserin::Engine
