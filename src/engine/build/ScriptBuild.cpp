/*
 * Takes a script through parsing and name resolution, then either tries its set commands or builds
 * it into a sink. The rules come from the request or are parsed here, and from that point both
 * cases take the same path.
 */
#include "ScriptBuild.h"

#include "BuildSink.h"
#include "Builder.h"
#include "SetCommandCheck.h"
#include "base/logging/Logging.h"
#include "engine/language/ParseScript.h"
#include "engine/rules/RuleCollection.h"

#include <memory>

using Tesserin::Base::Logging::logInfo;

namespace Tesserin::Engine {

void logRandomSeed(int seed) {
    logInfo(QStringLiteral("Random seed: %1").arg(seed));
}

std::unique_ptr<RuleCollection> parseAndResolve(const QString& script) {
    logInfo(QStringLiteral("Parsing..."));
    std::unique_ptr<RuleCollection> rules = Language::parseScript(script);
    logInfo(QStringLiteral("Resolving named references..."));
    rules->resolveReferences();
    rules->logSummary();
    return rules;
}

ScriptBuildResult buildScript(const ScriptBuildRequest& request, BuildSink& sink) {
    if (request.logsSeed)
        logRandomSeed(request.seed);
    // Begins before the parse, so a script that fails to parse leaves the sink begun, with its end
    // not called.
    if (!request.checkOnly)
        sink.begin();
    // Owns freshly parsed rules until the function returns, because the builder is given a plain
    // pointer to them.
    std::unique_ptr<RuleCollection> parsed;
    const RuleCollection* rules = request.rules;
    if (!rules) {
        parsed = parseAndResolve(request.script);
        rules = parsed.get();
    }
    ScriptBuildResult result;
    if (request.checkOnly) {
        checkSetCommands(*rules);
        return result;
    }
    logInfo(QStringLiteral("Building...."));
    Builder builder(&sink, rules, request.seed);
    builder.setProgress(request.progress);
    // Runs after setProgress, so the callback can still replace the progress set from the request.
    if (request.prepare)
        request.prepare(builder);
    builder.build();
    sink.end();
    if (builder.seedChanged()) {
        result.scriptSeed = builder.newSeed();
        if (request.logsScriptSeed)
            logInfo(QStringLiteral("Builder changed seed to: %1").arg(builder.newSeed()));
    }
    result.objectCount = builder.objectCount();
    result.stoppedAtLimit = builder.stoppedAtLimit();
    return result;
}

} // namespace Tesserin::Engine
