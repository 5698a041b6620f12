#include "Action.h"

#include "engine/build/Builder.h"

namespace Tesserin::Engine {

const QString& Action::noName() {
    static const QString none;
    return none;
}

void Action::apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const {
    if (loopCount == setCommandMark) {
        const SetCommand& command = *commandData;
        atSetCommand(command, [&] { builder.runSetCommand(command.key, command.value); });
        return;
    }
    if (!isCall())
        return;
    if (loopCount == 0)
        builder.schedule(rule, depthCounters);
    else
        builder.scheduleLoops(rule, *this, depthCounters);
}

} // namespace Tesserin::Engine
