#include "SceneBuild.h"

#include "CommandLine.h"
#include "ErrorFormat.h"

#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"
#include "model/Builder.h"
#include "model/Random.h"
#include "model/RuleCollection.h"
#include "model/SetCommandCheck.h"
#include "model/rendering/SceneRenderer.h"
#include "parser/ParseScript.h"

#include <memory>
#include <new>

namespace Tesserin::Cli {

using QuorvaneCore::Logging::logInfo;

int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene) {
    Model::Random::seed(seed);
    logInfo(QStringLiteral("Random seed: %1").arg(seed));
    Model::Rendering::SceneRenderer renderer(&scene);
    try {
        renderer.begin();
        logInfo(QStringLiteral("Parsing..."));
        std::unique_ptr<Model::RuleCollection> rules = Parser::parseScript(text);
        logInfo(QStringLiteral("Resolving named references..."));
        rules->resolveReferences();
        rules->logSummary();
        if (checkOnly) {
            Model::checkSetCommands(*rules);
            return Success;
        }
        logInfo(QStringLiteral("Building...."));
        Model::Builder builder(&renderer, rules.get());
        builder.build();
        renderer.end();
        if (builder.seedChanged())
            logInfo(QStringLiteral("Builder changed seed to: %1").arg(builder.newSeed()));
    } catch (const QuorvaneCore::Exceptions::Exception& e) {
        for (const QString& line :
             errorLines(scriptName, text, e.position(), e.message(), e.hint()))
            printErrorLine(line);
        return BuildFailed;
    } catch (const std::bad_alloc&) {
        printErrorLine(errorLine(scriptName, QStringLiteral("out of memory; use 'set maxobjects' "
                                                            "to build fewer objects.")));
        return BuildFailed;
    }
    return Success;
}

} // namespace Tesserin::Cli
