#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tesserin::Cli::StandardStreams {

namespace {

bool inputWasClosed = false;

bool isClosed(int descriptor) {
    return fcntl(descriptor, F_GETFD) == -1;
}

// Opens /dev/null on the closed `descriptor`: it lands there when the lower numbers are
// taken, and is moved there otherwise. Programs started from here inherit it.
void hold(int descriptor, int flags) {
    const int opened = open("/dev/null", flags);
    if (opened >= 0 && opened != descriptor) {
        dup2(opened, descriptor);
        close(opened);
    }
}

} // namespace

void holdClosedDescriptors() {
    inputWasClosed = isClosed(STDIN_FILENO);
    if (inputWasClosed)
        hold(STDIN_FILENO, O_RDONLY);
    if (isClosed(STDOUT_FILENO))
        hold(STDOUT_FILENO, O_RDONLY);
    if (isClosed(STDERR_FILENO))
        hold(STDERR_FILENO, O_WRONLY);
}

bool inputClosed() {
    return inputWasClosed;
}

} // namespace Tesserin::Cli::StandardStreams
