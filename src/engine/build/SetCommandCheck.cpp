#include "SetCommandCheck.h"

#include "Builder.h"
#include "ObjectCounter.h"
#include "engine/rules/AmbiguousRule.h"
#include "engine/rules/RuleCollection.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Tesserin::Engine {

namespace {

// Hands every set command of every rule to `visit`, in the order of the rules.
template <typename Visit> void forEachSetCommand(const RuleCollection& rules, Visit&& visit) {
    const auto ofRule = [&](const CustomRule& rule) {
        for (const Action& action : rule.actions()) {
            if (const SetCommand* command = action.setCommand())
                visit(command);
        }
    };
    for (const Rule* rule : rules.rules()) {
        if (rule->kind() == RuleKind::Custom) {
            ofRule(*static_cast<const CustomRule*>(rule));
        } else if (rule->kind() == RuleKind::Ambiguous) {
            const auto* ambiguous = static_cast<const AmbiguousRule*>(rule);
            for (int i = 0; i < ambiguous->definitionCount(); ++i)
                ofRule(*ambiguous->definition(i));
        }
    }
}

} // namespace

void checkSetCommands(const RuleCollection& rules) {
    // The builder runs each command, in script order, against a renderer that keeps nothing;
    // the build itself never starts.
    ObjectCounter renderer;
    Builder builder(&renderer, &rules);
    const auto run = [&](const SetCommand* command) {
        atSetCommand(*command, [&] { builder.runSetCommand(command->key(), command->value()); });
    };
    // Mostly the rules hold them in script order already: then they run as they are found,
    // without a list of them all.
    bool inOrder = true;
    int last = INT_MIN;
    forEachSetCommand(rules, [&](const SetCommand* command) {
        inOrder = inOrder && command->position >= last;
        last = command->position;
    });
    if (inOrder) {
        forEachSetCommand(rules, run);
        return;
    }
    std::vector<const SetCommand*> commands;
    forEachSetCommand(rules, [&](const SetCommand* command) { commands.push_back(command); });
    std::stable_sort(
        commands.begin(), commands.end(),
        [](const SetCommand* a, const SetCommand* b) { return a->position < b->position; });
    for (const SetCommand* command : commands)
        run(command);
}

} // namespace Tesserin::Engine
