/*
 * Turns one script into a mesh file and reports how that went. A MeshJob goes through a single
 * writer: it is opened, the scene is built and then written, and the writer's summary supplies the
 * warnings and the closing log line. A failure of the writer ends in UsageError, a failed build in
 * the build's own status.
 */
#include "MeshOutput.h"

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "OutputChoice.h"
#include "SceneBuild.h"
#include "base/logging/Logging.h"
#include "export/mesh/MeshFileWriter.h"

using Tesserin::Base::Logging::logInfo;
using Tesserin::Base::Logging::logWarning;

namespace Tesserin::Cli {

int exportMesh(const MeshJob& job) {
    const Export::Mesh::MeshExportOptions options{job.sphereDetail, job.up, job.instancing};
    Export::Mesh::MeshFileWriter writer =
        job.format ? Export::Mesh::MeshFileWriter(job.output, *job.format, options)
                   : Export::Mesh::MeshFileWriter(job.output, options);
    auto cannotWrite = [&] {
        printErrorLine(errorLine(outputLabel(job.output),
                                 QStringLiteral("cannot write the output: ") + writer.error()));
        return int(UsageError);
    };
    // Before the build, so that an unwritable destination fails at once.
    if (!writer.open())
        return cannotWrite();

    logInfo(QStringLiteral("Starting Mesh Export: ") + job.output);
    Scene::Scene scene;
    // Any nonzero status ends the export here, before the write, and becomes the command's status
    // unchanged.
    if (const int status = buildScene(job.scriptName, job.scriptText, job.seed, false, scene))
        return status;

    logWritingTo(job.output);
    if (!writer.write(scene))
        return cannotWrite();
    // Warnings do not change the result: the status is still Success after them.
    for (const QString& warning : writer.summary().warnings) {
        // What was left out is worth a word even when the log is not shown.
        if (job.quiet)
            printErrorLine(warningLine(outputLabel(job.output), warning));
        else
            logWarning(warning);
    }
    logInfo(Export::Mesh::summaryLine(writer.summary()));
    logFileSaved(job.output);
    logInfo(QStringLiteral("Done..."));
    return Success;
}

} // namespace Tesserin::Cli
