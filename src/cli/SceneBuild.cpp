#include "SceneBuild.h"

#include "CommandLine.h"
#include "ErrorFormat.h"

#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"
#include "model/Builder.h"
#include "model/Random.h"
#include "model/RuleCollection.h"
#include "model/rendering/SceneRenderer.h"
#include "parser/ParseError.h"
#include "parser/Preprocessor.h"
#include "parser/ScriptParser.h"
#include "parser/Tokenizer.h"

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
        Parser::Tokenizer tokenizer(Parser::Preprocessor::process(text));
        Parser::ScriptParser parser(tokenizer);
        logInfo(QStringLiteral("Parsing..."));
        std::unique_ptr<Model::RuleCollection> rules(parser.parse());
        logInfo(QStringLiteral("Resolving named references..."));
        rules->resolveReferences();
        rules->logSummary();
        if (checkOnly)
            return Success;
        logInfo(QStringLiteral("Building...."));
        Model::Builder builder(&renderer, rules.get());
        builder.build();
        renderer.end();
        if (builder.seedChanged())
            logInfo(QStringLiteral("Builder changed seed to: %1").arg(builder.newSeed()));
        logInfo(QStringLiteral("Rendering done. Wrote %1 objects.").arg(scene.count()));
    } catch (const Parser::ParseError& e) {
        printErrorLine(errorLine(scriptName, text, e.position(), e.message()));
        return BuildFailed;
    } catch (const QuorvaneCore::Exceptions::Exception& e) {
        printErrorLine(errorLine(scriptName, e.message()));
        return BuildFailed;
    } catch (const std::bad_alloc&) {
        printErrorLine(
            errorLine(scriptName, QStringLiteral("out of memory; use 'set maxobjects' to "
                                                 "build fewer objects.")));
        return BuildFailed;
    }
    return Success;
}

} // namespace Tesserin::Cli
