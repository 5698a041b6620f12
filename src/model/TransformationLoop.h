#pragma once
// TransformationLoop: "count * { ... }" in a rule call; a brace list without a count is a
// loop of count 1. A count of 0 or less runs as if it were 1.

#include "Transformation.h"

namespace Tesserin::Model {

struct TransformationLoop {
    TransformationLoop(int c, const Transformation& t) : count(c), transformation(t) {}

    int count;
    Transformation transformation;
};

} // namespace Tesserin::Model
