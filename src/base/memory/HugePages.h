#pragma once
// Large arrays filled once (the model of a big script, the records of a big build) cost more in
// page faults of 4 KiB than in filling them; the kernel can back them with huge pages instead.

#include <cstddef>

namespace Tesserin::Base::Memory {

constexpr std::size_t hugePageSize = std::size_t(2) << 20;

// Asks the kernel to back the whole huge pages inside [data, data + bytes) with huge pages.
// Only advice: where it is refused or unknown, the pages stay ordinary ones.
void preferHugePages(void* data, std::size_t bytes);

} // namespace Tesserin::Base::Memory
