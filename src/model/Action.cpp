#include "Action.h"

#include "Builder.h"

namespace Tesserin::Model {

Action::Action(const QString& key, const QString& value, int position)
    : command(std::make_shared<SetCommand>(SetCommand{key, value, position})) {}

Action::Action(const QString& ruleName) : reference(std::make_shared<RuleReference>(ruleName)) {}

Action::Action(const Transformation& t, const QString& ruleName)
    : reference(std::make_shared<RuleReference>(ruleName)) {
    loopList.append(TransformationLoop(1, t));
}

void Action::setRuleReference(const QString& name) {
    reference = std::make_shared<RuleReference>(name);
    command.reset();
}

void Action::apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const {
    if (command) {
        atSetCommand(*command, [&] { builder.runSetCommand(command->key, command->value); });
        return;
    }
    if (loopList.isEmpty())
        builder.schedule(reference->rule, depthCounters);
    else
        builder.scheduleLoops(reference->rule, loopList, depthCounters);
}

} // namespace Tesserin::Model
