#pragma once
// BuildState: the state a rule is applied in: a local frame, an HSV colour with alpha, the
// remaining recursion depth of each depth-limited rule, and the frame in which the action
// that made this state started its loops. A plain value, copied for every rule application,
// so a copy allocates nothing: the map is implicitly shared and the previous matrix inline.

#include "base/math/Float4x4.h"

#include <QMap>

#include <optional>

namespace Tesserin::Engine {

class Rule;

// The part of a state that transformations change: the frame and the colour. Loop walks
// step through these alone, since the rest of the state is the same for every iteration.
struct Placement {
    Tesserin::Base::Math::Float4x4 matrix;
    float hue = 0.0f;
    float saturation = 1.0f;
    float brightness = 1.0f;
    float alpha = 1.0f;
};

struct BuildState : Placement {
    QMap<const Rule*, int> depthCounters;
    std::optional<Tesserin::Base::Math::Float4x4> previousMatrix;

    Placement& placement() { return *this; }
    const Placement& placement() const { return *this; }
    void setPreviousMatrix(const Tesserin::Base::Math::Float4x4& m) { previousMatrix = m; }
    bool hasPreviousMatrix() const { return previousMatrix.has_value(); }
};

} // namespace Tesserin::Engine
