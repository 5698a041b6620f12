/*
 * Turns script text into a filled scene or a checked rule collection, and the exceptions thrown on
 * the way into printed error lines and an exit status. Both buildScene() forms and checkedRules()
 * pass their work as a callable to reportBuildErrors(), so a failure reads the same whichever way
 * it came. The work runs before that call returns, which lets the callables capture locals by
 * reference.
 */
#include "SceneBuild.h"

#include "CommandLine.h"
#include "ErrorFormat.h"

#include "base/exceptions/Exception.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"
#include "engine/build/SetCommandCheck.h"
#include "engine/rules/RuleCollection.h"

#include <new>

namespace Tesserin::Cli {

int reportBuildErrors(const QString& scriptName, const QString& text,
                      const std::function<void()>& work) {
    try {
        // Only script exceptions and std::bad_alloc become a status; anything else passes through
        // to the caller.
        work();
    } catch (const Tesserin::Base::Exceptions::Exception& e) {
        // One exception can give several lines, located in `text` by its position, so `text` must
        // be the script that was built.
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

Engine::ScriptBuildRequest scriptBuildRequest(const QString& text, int seed, bool checkOnly) {
    Engine::ScriptBuildRequest request;
    request.script = text;
    request.seed = seed;
    request.checkOnly = checkOnly;
    request.logsSeed = true;
    request.logsScriptSeed = true;
    return request;
}

int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene) {
    return buildScene(scriptName, scriptBuildRequest(text, seed, checkOnly), scene);
}

int buildScene(const QString& scriptName, const Engine::ScriptBuildRequest& request,
               Scene::Scene& scene) {
    Engine::SceneRecorder renderer(&scene);
    return reportBuildErrors(scriptName, request.script,
                             [&] { Engine::buildScript(request, renderer); });
}

std::unique_ptr<Engine::RuleCollection> checkedRules(const QString& scriptName, const QString& text,
                                                     int seed, int& status) {
    std::unique_ptr<Engine::RuleCollection> rules;
    status = reportBuildErrors(scriptName, text, [&] {
        // Logged before parsing, so the seed is told even when the script then fails.
        Engine::logRandomSeed(seed);
        rules = Engine::parseAndResolve(text);
        Engine::checkSetCommands(*rules);
    });
    // When checkSetCommands() throws, `rules` is already assigned; dropping it keeps the promise
    // that a failed script gives null.
    if (status != Success)
        rules.reset();
    return rules;
}

} // namespace Tesserin::Cli
