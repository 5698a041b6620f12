#pragma once
// TransformationLoop: "count * { ... }" in a rule call; a brace list without a count is a
// loop of count 1. A count of 0 or less runs as if it were 1.

#include "ArrayView.h"
#include "Transformation.h"

#include <type_traits>

namespace Tesserin::Engine {

struct TransformationLoop {
    TransformationLoop(int c, const Transformation& t) : count(c), transformation(t) {}

    int count;
    Transformation transformation;
};

// Loop lists are kept in the rule collection's arena, which never destroys what it holds.
static_assert(std::is_trivially_destructible_v<TransformationLoop>);

// An action's loops, in the order written.
using LoopList = ArrayView<TransformationLoop>;

} // namespace Tesserin::Engine
