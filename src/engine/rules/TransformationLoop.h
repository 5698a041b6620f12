#pragma once
// TransformationLoop: "count * { ... }" in a rule call; a brace list without a count is a
// loop of count 1. A count of 0 or less runs as if it were 1. The value the parser reads;
// the rule model keeps it packed (see PackedLoop).

#include "Transformation.h"

namespace Tesserin::Engine {

struct TransformationLoop {
    TransformationLoop(int c, const Transformation& t) : count(c), transformation(t) {}

    int count;
    Transformation transformation;
};

} // namespace Tesserin::Engine
