#pragma once
// The script built into a retained scene through the one build entry, with its errors
// reported on the command line. Pictures and mesh files both start here.

#include "scene/Scene.h"

#include <QString>

namespace Tesserin::Engine {
struct ScriptBuildRequest;
}

namespace Tesserin::Cli {

// Builds with the generator seeded from `seed`: parses, resolves and (unless `checkOnly`,
// which checks the set commands instead) builds `text` into `scene`, with the log lines of a
// build. Returns 0, or the exit status after printing the error.
int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene);

// Builds `request` into `scene`; errors are told against `scriptName` and `request.script`.
int buildScene(const QString& scriptName, const Engine::ScriptBuildRequest& request,
               Scene::Scene& scene);

} // namespace Tesserin::Cli
