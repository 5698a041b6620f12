#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace Tesserin::Cli {

Progress::Progress(int total, bool quiet) : total(total), shown(!quiet && isatty(STDERR_FILENO)) {
    show();
}

Progress::~Progress() {
    if (shown)
        std::fputs("\n", stderr);
}

void Progress::advance() {
    ++done;
    show();
}

void Progress::show() {
    if (!shown)
        return;
    std::fprintf(stderr, "\rtesserin-cli: %d/%d pictures", done, total);
    std::fflush(stderr);
}

} // namespace Tesserin::Cli
