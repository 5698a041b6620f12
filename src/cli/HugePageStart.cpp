#include "HugePageStart.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace Tesserin::Cli {

void restartWithHugePageAllocations(char* argv[]) {
    // Under Valgrind the program runs inside the tool, which cannot follow it into a new
    // start of itself.
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (preloaded && std::string(preloaded).find("vgpreload") != std::string::npos)
        return;
    static const char tunable[] = "glibc.malloc.hugetlb=";
    const char* set = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = set ? set : "";
    // Set already, by the user or by the start before this one.
    if (tunables.find(tunable) != std::string::npos)
        return;
    const std::string with =
        tunables.empty() ? tunable + std::string("1") : tunables + ":" + tunable + "1";
    if (setenv("GLIBC_TUNABLES", with.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: go on as this start is, with the environment as it was.
    if (set)
        setenv("GLIBC_TUNABLES", set, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

} // namespace Tesserin::Cli
