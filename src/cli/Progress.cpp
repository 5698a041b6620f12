#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace Tesserin::Cli {

// Nothing shows until the first picture is done, so log lines before it stay on their own.
Progress::Progress(int total, bool quiet) : total(total), shown(!quiet && isatty(STDERR_FILENO)) {}

Progress::~Progress() {
    if (shown && done > 0)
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
