#include "HugePageStart.h"

#include <cstdlib>
#include <string>

#include <sys/auxv.h>
#include <unistd.h>

namespace Tesserin::Cli {

void restartWithHugePageAllocations(char* argv[]) {
    // Once only: the mark stays in the environment of the new start (and of the programs it
    // starts), whatever becomes of the tunable.
    static const char restarted[] = "TESSERIN_STARTED_WITH_HUGE_PAGES";
    if (std::getenv(restarted))
        return;
    // Where the C library ignores the tunables (a program with raised rights) a new start
    // would gain nothing; where the loader was started by hand (`ld.so tesserin-cli ...`),
    // this process's file is the loader, which would read the arguments as its own.
    if (getauxval(AT_SECURE) != 0 || getauxval(AT_BASE) == 0)
        return;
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
    if (setenv("GLIBC_TUNABLES", with.c_str(), 1) != 0 || setenv(restarted, "1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: go on as this start is, with the environment as it was.
    if (set)
        setenv("GLIBC_TUNABLES", set, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(restarted);
}

} // namespace Tesserin::Cli
