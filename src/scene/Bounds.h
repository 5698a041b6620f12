#pragma once
// Bounds: an axis-aligned box that grows to enclose points; empty until the first one.

#include "base/math/Float3.h"

#include <algorithm>

namespace Tesserin::Scene {

using Tesserin::Base::Math::Float3;

struct Bounds {
    Float3 min;
    Float3 max;
    bool empty = true;

    void include(const Float3& p) {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void include(const Bounds& b) {
        if (!b.empty) {
            include(b.min);
            include(b.max);
        }
    }

    Float3 centre() const { return (min + max) * 0.5f; }
    Float3 size() const { return max - min; }
};

} // namespace Tesserin::Scene
