/*
 * Shrinks the range inward to 2 MiB boundaries, so that the advice never touches memory outside
 * it.
 */
#include "HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace Tesserin::Base::Memory {

void preferHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const auto start = (first + hugePageSize - 1) & ~(hugePageSize - 1);
    const auto end = (first + bytes) & ~(hugePageSize - 1);
    // For 2 MiB starting 1 MiB past a boundary, start equals end and nothing is asked.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace Tesserin::Base::Memory
