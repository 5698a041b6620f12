/*
 * Flushes all C streams first, since _Exit may not, then skips destructors and exit handlers.
 */
#include "ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace Tesserin::Cli {

void endProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace Tesserin::Cli
