#pragma once
// PendingRule: a rule waiting in a builder generation to be applied in its state.

#include "BuildState.h"

namespace Tesserin::Model {

class Rule;

struct PendingRule {
    Rule* rule = nullptr;
    BuildState state;
};

} // namespace Tesserin::Model
