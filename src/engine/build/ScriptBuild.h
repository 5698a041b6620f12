#pragma once
// The one way from a script's text to a finished build: the window, the command line, the
// tests, the fuzzers and the benchmarks all build through here, so they log, seed and call
// the sink alike. Errors leave as the exceptions the parser, the rule collection, the set
// commands and the sink throw; nothing is caught here.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Tesserin::Engine {

class Builder;
class BuildProgress;
class BuildSink;
class RuleCollection;

struct ScriptBuildRequest {
    QString script;
    int seed = 1;
    // Parse, resolve and try every set command, as --check does: the sink is not begun and
    // nothing is built.
    bool checkOnly = false;
    // Log "Random seed: N" first; callers that log it earlier themselves (see logRandomSeed)
    // leave it off.
    bool logsSeed = false;
    // Log "Builder changed seed to: N" after the sink's end, when the script set its seed.
    bool logsScriptSeed = false;
    BuildProgress* progress = nullptr;
    // Runs on the builder just before it builds, for limits and for a progress that watches
    // the builder.
    std::function<void(Builder&)> prepare;
    // Rules already parsed and resolved: `script` is not read again. They are only read, so
    // that builds on several threads can share them.
    const RuleCollection* rules = nullptr;
};

struct ScriptBuildResult {
    std::optional<int> scriptSeed; // the seed a 'set seed' command chose
    qint64 objectCount = 0;
    bool stoppedAtLimit = false; // generations, objects or pending rules ran out
};

// Logs "Random seed: N".
void logRandomSeed(int seed);

// Parses `script` and resolves its names, with the log lines of a build.
std::unique_ptr<RuleCollection> parseAndResolve(const QString& script);

// Begins the sink, parses and resolves the script (unless `rules` are given), builds it with
// a generator seeded from `seed`, and ends the sink.
ScriptBuildResult buildScript(const ScriptBuildRequest& request, BuildSink& sink);

} // namespace Tesserin::Engine
