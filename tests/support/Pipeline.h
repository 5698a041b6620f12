#pragma once
// The command-line pipeline in process: a script tokenized, parsed and its references
// resolved, and a whole build of it into a renderer.

#include "model/Builder.h"
#include "model/Random.h"
#include "model/RuleCollection.h"
#include "model/rendering/Renderer.h"
#include "parser/ParseScript.h"

#include <QString>

#include <functional>
#include <memory>

// The rules of the script, with their references resolved. Throws what the parser throws.
inline std::unique_ptr<Tesserin::Model::RuleCollection> parseScript(const QString& text) {
    std::unique_ptr<Tesserin::Model::RuleCollection> rules = Tesserin::Parser::parseScript(text);
    rules->resolveReferences();
    return rules;
}

// Seeds the random numbers with 1, begins the renderer, parses the script, builds it (after
// `setup` has run on the builder) and ends the renderer; returns the number of objects built.
// Throws what the parser and the build throw.
inline int buildScript(Tesserin::Model::Rendering::Renderer& renderer, const QString& script,
                       const std::function<void(Tesserin::Model::Builder&)>& setup = {}) {
    Tesserin::Model::Random::seed(1);
    renderer.begin();
    std::unique_ptr<Tesserin::Model::RuleCollection> rules = parseScript(script);
    Tesserin::Model::Builder builder(&renderer, rules.get());
    if (setup)
        setup(builder);
    builder.build();
    renderer.end();
    return builder.objectCount();
}
