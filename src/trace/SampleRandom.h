#pragma once
// SampleRandom: the random numbers of one sample of one pixel. They follow from the pixel,
// the sample number and the seed alone, so a picture does not depend on which thread drew
// which tile, nor on how many threads there were.

#include <cstdint>

namespace Tesserin::Trace {

class SampleRandom {
public:
    SampleRandom(std::uint32_t x, std::uint32_t y, std::uint32_t sample, std::uint32_t seed)
        : state(mix((std::uint64_t(y) << 32 | x) ^ mix(std::uint64_t(sample) << 32 | seed))) {}

    // Uniform in [0, 1).
    float next() {
        state += 0x9E3779B97F4A7C15ull;
        return float(mix(state) >> 40) * (1.0f / 16777216.0f);
    }

private:
    // The finaliser of SplitMix64: every input bit reaches every output bit.
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state;
};

} // namespace Tesserin::Trace
