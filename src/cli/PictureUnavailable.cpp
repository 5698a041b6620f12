// Picture output of a tesserin-cli built without EGL: every picture request is refused.

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "PictureRender.h"

#include <cstdio>

namespace Tesserin::Cli {

int renderPictures(const PictureJob& job) {
    const QByteArray line =
        (errorLine(job.output, QStringLiteral("cannot render pictures: this tesserin-cli was "
                                              "built without EGL (Debian: libegl-dev).")) +
         QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return UsageError;
}

} // namespace Tesserin::Cli
