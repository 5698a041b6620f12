#pragma once
// The build pipeline in process, through the one build entry: a script parsed and its
// references resolved, and a whole build of it into a renderer.

#include "engine/build/BuildSink.h"
#include "engine/build/Builder.h"
#include "engine/build/ScriptBuild.h"
#include "engine/language/ParseScript.h"
#include "engine/rules/RuleCollection.h"

#include <QString>

#include <functional>
#include <memory>

// The rules of the script, with their references resolved. Throws what the parser throws.
inline std::unique_ptr<Tesserin::Engine::RuleCollection> parseScript(const QString& text) {
    std::unique_ptr<Tesserin::Engine::RuleCollection> rules =
        Tesserin::Engine::Language::parseScript(text);
    rules->resolveReferences();
    return rules;
}

// Builds the script with seed 1 into the renderer, begun and ended (after `setup` has run on
// the builder); returns the number of objects built. Throws what the parser and the build
// throw.
inline int buildScript(Tesserin::Engine::BuildSink& renderer, const QString& script,
                       const std::function<void(Tesserin::Engine::Builder&)>& setup = {}) {
    Tesserin::Engine::ScriptBuildRequest request;
    request.script = script;
    request.prepare = setup;
    return int(Tesserin::Engine::buildScript(request, renderer).objectCount);
}
