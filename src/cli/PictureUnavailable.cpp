// Picture output of a tesserin-cli built without EGL: every picture request is refused.

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "PictureRender.h"

namespace Tesserin::Cli {

int renderPictures(const PictureJob& job) {
    printErrorLine(
        errorLine(job.output, QStringLiteral("cannot render pictures: this tesserin-cli was built "
                                             "without headless rendering (TESSERIN_HEADLESS, "
                                             "which needs EGL; Debian: libegl-dev).")));
    return UsageError;
}

} // namespace Tesserin::Cli
