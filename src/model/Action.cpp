#include "Action.h"

#include "Builder.h"

namespace Tesserin::Model {

Action::Action(const QString& key, const QString& value, int position)
    : command(std::make_shared<SetCommand>(SetCommand{key, value, position})) {}

Action::Action(const QString& ruleName) : reference(std::in_place, ruleName) {}

Action::Action(const Transformation& t, const QString& ruleName)
    : reference(std::in_place, ruleName) {
    loopList.reserve(1); // exactly: appending to an empty list would leave slack
    loopList.append(TransformationLoop(1, t));
}

void Action::setRuleReference(const QString& name) {
    reference.emplace(name);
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
