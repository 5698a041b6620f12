#include "SceneBuild.h"

#include "CommandLine.h"
#include "ErrorFormat.h"

#include "base/exceptions/Exception.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"

#include <new>

namespace Tesserin::Cli {

int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene) {
    Engine::ScriptBuildRequest request;
    request.script = text;
    request.seed = seed;
    request.checkOnly = checkOnly;
    request.logsSeed = true;
    request.logsScriptSeed = true;
    return buildScene(scriptName, request, scene);
}

int buildScene(const QString& scriptName, const Engine::ScriptBuildRequest& request,
               Scene::Scene& scene) {
    Engine::SceneRecorder renderer(&scene);
    try {
        Engine::buildScript(request, renderer);
    } catch (const Tesserin::Base::Exceptions::Exception& e) {
        for (const QString& line :
             errorLines(scriptName, request.script, e.position(), e.message(), e.hint()))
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
