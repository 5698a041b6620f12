#include "cli/MeshOutput.h"

#include "cli/CommandLine.h"
#include "cli/ErrorFormat.h"
#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"
#include "meshexport/MeshFileWriter.h"
#include "model/Builder.h"
#include "model/Random.h"
#include "model/RuleCollection.h"
#include "model/rendering/SceneRenderer.h"
#include "parser/ParseError.h"
#include "parser/Preprocessor.h"
#include "parser/ScriptParser.h"
#include "parser/Tokenizer.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <new>

using QuorvaneCore::Exceptions::Exception;
using QuorvaneCore::Logging::logInfo;
using QuorvaneCore::Logging::logWarning;

namespace Tesserin::Cli {

namespace {

void reportError(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Parses, resolves and builds the script into `scene`; false when the script failed, with
// the error reported.
bool buildScene(const MeshJob& job, Scene::Scene& scene) {
    Model::Rendering::SceneRenderer renderer(&scene);
    try {
        renderer.begin();
        Parser::Tokenizer tokenizer(Parser::Preprocessor::process(job.scriptText));
        Parser::ScriptParser parser(tokenizer);
        logInfo(QStringLiteral("Parsing..."));
        std::unique_ptr<Model::RuleCollection> rules(parser.parse());
        logInfo(QStringLiteral("Resolving named references..."));
        rules->resolveReferences();
        rules->logSummary();
        logInfo(QStringLiteral("Building...."));
        Model::Builder builder(&renderer, rules.get());
        builder.build();
        renderer.end();
        if (builder.seedChanged())
            logInfo(QStringLiteral("Builder changed seed to: %1").arg(builder.newSeed()));
        return true;
    } catch (const Parser::ParseError& e) {
        reportError(errorLine(job.scriptName, job.scriptText, e.position(), e.message()));
    } catch (const Exception& e) {
        reportError(errorLine(job.scriptName, e.message()));
    } catch (const std::bad_alloc&) {
        reportError(errorLine(job.scriptName, QStringLiteral("out of memory; use 'set maxobjects' "
                                                             "to build fewer objects.")));
    }
    return false;
}

} // namespace

int exportMesh(const MeshJob& job) {
    MeshExport::MeshFileWriter writer(job.output, {job.sphereDetail});
    auto cannotWrite = [&] {
        reportError(
            errorLine(job.output, QStringLiteral("cannot write the output: ") + writer.error()));
        return int(UsageError);
    };
    // Before the build, so that an unwritable destination fails at once.
    if (!writer.open())
        return cannotWrite();

    logInfo(QStringLiteral("Starting Mesh Export: ") + job.output);
    Model::Random::seed(job.seed);
    logInfo(QStringLiteral("Random seed: %1").arg(job.seed));
    Scene::Scene scene;
    if (!buildScene(job, scene))
        return BuildFailed;

    logInfo(QStringLiteral("Writing to file: ") + QFileInfo(job.output).absoluteFilePath());
    if (!writer.write(scene))
        return cannotWrite();
    for (const QString& warning : writer.summary().warnings) {
        // What was left out is worth a word even when the log is not shown.
        if (job.quiet)
            reportError(warningLine(job.output, warning));
        else
            logWarning(warning);
    }
    logInfo(MeshExport::summaryLine(writer.summary()));
    logInfo(QStringLiteral("File saved."));
    logInfo(QStringLiteral("Done..."));
    return Success;
}

} // namespace Tesserin::Cli
