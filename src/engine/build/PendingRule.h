#pragma once
// PendingRule: a rule waiting in a builder generation to be applied in its state, or, for
// a loop action, in each of the states its loops make from that state.

#include "engine/rules/BuildState.h"
#include "engine/rules/TransformationLoop.h"

#include <QList>

namespace Tesserin::Engine {

class Action;
class Rule;

struct PendingRule {
    Rule* rule = nullptr;
    BuildState state;
    // Set for a loop action: the entry stands for the first `count` combinations of these
    // loops walked from `state` (see LoopWalk), made when the entry is applied. The action
    // lives as long as the rule collection.
    const Action* loopAction = nullptr;
    qsizetype count = 1;
};

} // namespace Tesserin::Engine
