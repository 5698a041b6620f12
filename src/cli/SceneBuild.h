#pragma once
// The script built into a retained scene through the one build entry, with its errors
// reported on the command line. Pictures and mesh files both start here.

#include "scene/Scene.h"

#include <QString>

#include <functional>
#include <memory>

namespace Tesserin::Engine {
class RuleCollection;
struct ScriptBuildRequest;
} // namespace Tesserin::Engine

namespace Tesserin::Cli {

// The request of a command-line build: `text` with the generator seeded from `seed`, logging
// the seed and a seed the script sets.
Engine::ScriptBuildRequest scriptBuildRequest(const QString& text, int seed, bool checkOnly);

// Runs `work` and tells the script error or the running out of memory it throws on standard
// error, against `scriptName` and `text`. Returns 0, or the exit status after the error.
int reportBuildErrors(const QString& scriptName, const QString& text,
                      const std::function<void()>& work);

// Builds with the generator seeded from `seed`: parses, resolves and (unless `checkOnly`,
// which checks the set commands instead) builds `text` into `scene`, with the log lines of a
// build. Returns 0, or the exit status after printing the error.
int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene);

// Builds `request` into `scene`; errors are told against `scriptName` and `request.script`.
int buildScene(const QString& scriptName, const Engine::ScriptBuildRequest& request,
               Scene::Scene& scene);

// Parses, resolves and checks the set commands of `text` with the log lines of a check (the
// seed first), for builds that share the rules. Null, with `status` the exit status after
// the error was printed, when the script fails.
std::unique_ptr<Engine::RuleCollection> checkedRules(const QString& scriptName, const QString& text,
                                                     int seed, int& status);

} // namespace Tesserin::Cli
