#pragma once
// The few vector operations the tracer needs beyond Float3's own.

#include "base/math/Float3.h"

#include <algorithm>
#include <cmath>

namespace Tesserin::Trace {

using Tesserin::Base::Math::Float3;

inline float dot(const Float3& a, const Float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Float3 cross(const Float3& a, const Float3& b) {
    return Float3::cross(a, b);
}

// Channel by channel.
inline Float3 times(const Float3& a, const Float3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

inline float largest(const Float3& a) {
    return std::max(a.x, std::max(a.y, a.z));
}

inline float largestMagnitude(const Float3& a) {
    return std::max(std::fabs(a.x), std::max(std::fabs(a.y), std::fabs(a.z)));
}

// Two unit vectors that make a right-handed frame with the unit vector n. A zero of either
// sign gives the same frame, so that a mirrored box's normals sample as the plain box's do.
inline void frameAround(const Float3& n, Float3& t, Float3& b) {
    const float sign = n.z >= 0.0f ? 1.0f : -1.0f;
    const float a = -1.0f / (sign + n.z);
    const float c = n.x * n.y * a;
    t = {1.0f + sign * n.x * n.x * a, sign * c, -sign * n.x};
    b = {c, sign + n.y * n.y * a, -n.y};
}

} // namespace Tesserin::Trace
