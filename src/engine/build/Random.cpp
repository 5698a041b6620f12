/*
 * Keeps one generator state for all callers; seed() restarts the sequence, next() advances it.
 */
#include "Random.h"

namespace Tesserin::Engine::Random {

namespace {
std::uint32_t state = 1;
}

void seed(int s) {
    state = std::uint32_t(s);
}

int next() {
    state = state * 214013u + 2531011u;
    // State 1 steps to 2745024, giving 41.
    return int((state >> 16) & 0x7FFFu);
}

} // namespace Tesserin::Engine::Random
