#include "SetCommandCheck.h"

#include "Builder.h"
#include "ObjectCounter.h"
#include "engine/rules/AmbiguousRule.h"
#include "engine/rules/RuleCollection.h"

#include <algorithm>
#include <vector>

namespace Tesserin::Engine {

namespace {

void collect(const CustomRule& rule, std::vector<const SetCommand*>& commands) {
    for (const Action& action : rule.actions()) {
        if (const SetCommand* command = action.setCommand())
            commands.push_back(command);
    }
}

} // namespace

void checkSetCommands(const RuleCollection& rules) {
    std::vector<const SetCommand*> commands;
    for (const Rule* rule : rules.rules()) {
        if (const auto* custom = dynamic_cast<const CustomRule*>(rule))
            collect(*custom, commands);
        else if (const auto* ambiguous = dynamic_cast<const AmbiguousRule*>(rule))
            for (const CustomRule* definition : ambiguous->definitions())
                collect(*definition, commands);
    }
    // Mostly in order already, and then sorted without a second list.
    const auto byPosition = [](const SetCommand* a, const SetCommand* b) {
        return a->position < b->position;
    };
    if (!std::is_sorted(commands.begin(), commands.end(), byPosition))
        std::stable_sort(commands.begin(), commands.end(), byPosition);
    // The builder runs each command against a renderer that keeps nothing; the build
    // itself never starts.
    ObjectCounter renderer;
    Builder builder(&renderer, &rules);
    for (const SetCommand* command : commands)
        atSetCommand(*command, [&] { builder.runSetCommand(command->key(), command->value()); });
}

} // namespace Tesserin::Engine
