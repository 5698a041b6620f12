#pragma once
// The command-line pipeline in process: a script tokenized, parsed and its references
// resolved, and a whole build of it into a renderer.

#include "engine/build/BuildSink.h"
#include "engine/build/Builder.h"
#include "engine/build/Random.h"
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

// Seeds the random numbers with 1, begins the renderer, parses the script, builds it (after
// `setup` has run on the builder) and ends the renderer; returns the number of objects built.
// Throws what the parser and the build throw.
inline int buildScript(Tesserin::Engine::BuildSink& renderer, const QString& script,
                       const std::function<void(Tesserin::Engine::Builder&)>& setup = {}) {
    Tesserin::Engine::Random::seed(1);
    renderer.begin();
    std::unique_ptr<Tesserin::Engine::RuleCollection> rules = parseScript(script);
    Tesserin::Engine::Builder builder(&renderer, rules.get());
    if (setup)
        setup(builder);
    builder.build();
    renderer.end();
    return builder.objectCount();
}
