#pragma once
// Large allocations backed by huge pages from the start of the process.

namespace Tesserin::Cli {

// Starts this program again, once, with glibc's `glibc.malloc.hugetlb` tunable set to 1, so
// that the C library backs its large allocations with huge pages. The OpenGL driver copies a
// scene's records into memory it takes from malloc (64 MB for a million boxes); on a machine
// where faulting in 4 KiB pages is slow, faulting in and freeing that memory cost a sixth of
// the picture. glibc reads its tunables only as a program starts, hence the new start. A
// setting of the tunable made by the user is kept as it is; under Valgrind, or where the
// program cannot be started again, it simply goes on. Call first thing in main, before
// anything opens a file.
void restartWithHugePageAllocations(char* argv[]);

} // namespace Tesserin::Cli
