#pragma once
// The random generator of one build: a fixed linear congruential generator, so that a seed
// grows the same structure on every system. Values are 0..32767. Each build owns its own, so
// builds on several threads never disturb each other's sequence.

#include <cstdint>

namespace Tesserin::Engine {

class Random {
public:
    explicit Random(int seed = 1) : state(std::uint32_t(seed)) {}

    void seed(int s) { state = std::uint32_t(s); }
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state;
};

} // namespace Tesserin::Engine
