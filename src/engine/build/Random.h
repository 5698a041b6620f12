#pragma once
// The process-wide random generator of every build: a fixed linear congruential generator,
// so that a seed grows the same structure on every system. Values are 0..32767.

#include <cstdint>

namespace Tesserin::Engine::Random {

void seed(int s);
int next();

} // namespace Tesserin::Engine::Random
