#pragma once
// SampleRandom: the random numbers of one sample of one pixel. They follow from the pixel,
// the sample number and the seed alone, so a picture does not depend on which thread drew
// which tile, nor on how many threads there were.
//
// The numbers are not independent from sample to sample: each use (the pixel position, the
// sun's disc at a bounce, the bounce's direction, …) takes the next dimension, and a
// dimension's values over a pixel's samples are a scrambled Sobol sequence (Owen scrambling
// by hashing, the sample number shuffled the same way). So the first 2^k samples of a pixel
// cover every one of its 2^k strata once, in each pair of dimensions drawn together, and the
// error falls faster than with independent numbers; another pixel or seed scrambles with other
// keys, so neighbouring pixels show no pattern.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tesserin::Trace {

namespace SobolDetail {

// The second Sobol dimension's values, bits reversed, of every byte of an index, for each of
// its four bytes.
using SobolTables = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr SobolTables makeSobolBytes() {
    std::array<std::uint32_t, 32> directions{};
    std::uint32_t direction = 1u; // reversed: the first is the fraction's top bit
    for (std::uint32_t& d : directions) {
        d = direction;
        direction ^= direction << 1;
    }
    SobolTables tables{};
    for (std::size_t byte = 0; byte < 4; ++byte)
        for (std::size_t value = 0; value < 256; ++value)
            for (std::size_t bit = 0; bit < 8; ++bit)
                if (value >> bit & 1u)
                    tables[byte][value] ^= directions[8 * byte + bit];
    return tables;
}
inline constexpr SobolTables sobolBytes = makeSobolBytes();

} // namespace SobolDetail

struct SamplePair {
    float a, b;
};

class SampleRandom {
public:
    SampleRandom(std::uint32_t x, std::uint32_t y, std::uint32_t sample, std::uint32_t seed)
        : reversedIndex(reverseBits(sample)),
          pixelKey(hash(hash(x ^ hash(y ^ hash(seed + 0x5bd1e995u))) + 0x68e31da4u)) {}

    // Uniform in [0, 1), stratified over the pixel's samples.
    float next() {
        const std::uint32_t key = dimensionKey();
        return unit(reverseBits(owenMix(shuffled(key), hash(key + 1u))));
    }

    // Two numbers uniform in [0, 1)², stratified together over the pixel's samples.
    SamplePair nextPair() {
        const std::uint32_t key = dimensionKey();
        const std::uint32_t i = shuffled(key);
        return {unit(reverseBits(owenMix(i, hash(key + 1u)))),
                unit(reverseBits(owenMix(sobolSecondReversed(i), hash(key + 2u))))};
    }

    // Passes over the next dimension where its number is not needed, so that the dimensions
    // after it keep their use; cheaper than drawing it.
    void skip() { ++dimension; }

private:
    // A fresh key for the next dimension, from the pixel and the dimension's number.
    std::uint32_t dimensionKey() { return hash(pixelKey ^ hash(++dimension * 0x9E3779B9u)); }

    // The pixel's sample number in the dimension's own order (an Owen scrambling of its
    // bits taken as a fraction), so that dimensions are not correlated with each other.
    std::uint32_t shuffled(std::uint32_t key) const {
        return reverseBits(owenMix(reversedIndex, key));
    }

    // Owen scrambling (a random permutation of the halves of every dyadic interval) of a
    // 32-bit fraction given with its bits reversed: a hash that mixes each bit only with the
    // bits below it. The Sobol points are made reversed, so only the result needs turning.
    // The first Sobol dimension of i, reversed, is i itself.
    static std::uint32_t owenMix(std::uint32_t v, std::uint32_t key) {
        v ^= v * 0x3d20adeau;
        v += key;
        v *= (key >> 16) | 1u;
        v ^= v * 0x05526c56u;
        v ^= v * 0x53a22864u;
        return v;
    }

    // The second dimension of the Sobol sequence, reversed: linear in the index's bits, so a
    // byte at a time from tables.
    static std::uint32_t sobolSecondReversed(std::uint32_t i) {
        using SobolDetail::sobolBytes;
        return sobolBytes[0][i & 0xFFu] ^ sobolBytes[1][(i >> 8) & 0xFFu] ^
               sobolBytes[2][(i >> 16) & 0xFFu] ^ sobolBytes[3][i >> 24];
    }

    static std::uint32_t reverseBits(std::uint32_t v) {
        v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
        v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
        v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
        v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
        return (v >> 16) | (v << 16);
    }

    // A 32-bit integer hash whose every input bit reaches every output bit.
    static std::uint32_t hash(std::uint32_t v) {
        v ^= v >> 16;
        v *= 0x7feb352du;
        v ^= v >> 15;
        v *= 0x846ca68bu;
        v ^= v >> 16;
        return v;
    }

    // The top 24 bits as a float in [0, 1).
    static float unit(std::uint32_t v) { return float(v >> 8) * (1.0f / 16777216.0f); }

    std::uint32_t reversedIndex;
    std::uint32_t pixelKey;
    std::uint32_t dimension = 0;
};

} // namespace Tesserin::Trace
