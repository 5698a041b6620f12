#pragma once
// BuildState: the state a rule is applied in: a local frame, an HSV colour with alpha, the
// remaining recursion depth of each depth-limited rule, and the frame in which the action
// that made this state started its loops. A plain value, copied for every rule application,
// so a copy allocates nothing: the map is implicitly shared and the previous matrix inline.

#include "core/math/Float4x4.h"

#include <QMap>

#include <optional>

namespace Tesserin::Model {

class Rule;

struct BuildState {
    QuorvaneCore::Math::Float4x4 matrix;
    float hue = 0.0f;
    float saturation = 1.0f;
    float brightness = 1.0f;
    float alpha = 1.0f;
    QMap<const Rule*, int> depthCounters;
    std::optional<QuorvaneCore::Math::Float4x4> previousMatrix;

    void setPreviousMatrix(const QuorvaneCore::Math::Float4x4& m) { previousMatrix = m; }
    bool hasPreviousMatrix() const { return previousMatrix.has_value(); }
};

} // namespace Tesserin::Model
