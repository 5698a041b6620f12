#include "SceneBuild.h"

#include "CommandLine.h"
#include "ErrorFormat.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/Builder.h"
#include "engine/build/Random.h"
#include "engine/build/SceneRecorder.h"
#include "engine/language/ParseScript.h"
#include "engine/rules/RuleCollection.h"
#include "engine/rules/SetCommandCheck.h"

#include <memory>
#include <new>

namespace Tesserin::Cli {

using Tesserin::Base::Logging::logInfo;

int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene) {
    Engine::Random::seed(seed);
    logInfo(QStringLiteral("Random seed: %1").arg(seed));
    Engine::SceneRecorder renderer(&scene);
    try {
        renderer.begin();
        logInfo(QStringLiteral("Parsing..."));
        std::unique_ptr<Engine::RuleCollection> rules = Engine::Language::parseScript(text);
        logInfo(QStringLiteral("Resolving named references..."));
        rules->resolveReferences();
        rules->logSummary();
        if (checkOnly) {
            Engine::checkSetCommands(*rules);
            return Success;
        }
        logInfo(QStringLiteral("Building...."));
        Engine::Builder builder(&renderer, rules.get());
        builder.build();
        renderer.end();
        if (builder.seedChanged())
            logInfo(QStringLiteral("Builder changed seed to: %1").arg(builder.newSeed()));
    } catch (const Tesserin::Base::Exceptions::Exception& e) {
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
