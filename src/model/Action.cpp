/*
 * Carries out one statement through the builder: a set command runs at once, while a call only
 * schedules its rule. The depth counters matter to calls alone.
 */
#include "Action.h"

#include "Builder.h"

namespace Tesserin::Model {

// Lives until the program ends, as a reference's name must outlive the action.
const QString& Action::noName() {
    static const QString none;
    return none;
}

void Action::apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const {
    if (kind == Kind::SetCommand) {
        const SetCommand& command = *commandData;
        atSetCommand(command, [&] { builder.runSetCommand(command.key, command.value); });
        return;
    }
    if (kind != Kind::Call)
        return;
    if (loopCount == 0)
        builder.schedule(reference.rule, depthCounters);
    else
        builder.scheduleLoops(reference.rule, *this, depthCounters);
}

} // namespace Tesserin::Model
