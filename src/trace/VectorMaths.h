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

// The brightness of a linear colour (Rec. 709 weights).
inline float luminance(const Float3& c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

inline float largestMagnitude(const Float3& a) {
    return std::max(std::fabs(a.x), std::max(std::fabs(a.y), std::fabs(a.z)));
}

// The sine and cosine of 2π·turns for turns in [0, 1), within 4e-7: short series on the
// eighth of a turn either side of the nearest quarter, moved to it by symmetry. A few times
// cheaper than sincosf, which each bounce and each look at the sun would call.
inline void sinCosOfTurn(float turns, float& sine, float& cosine) {
    const float quarters = turns * 4.0f;
    int quarter = int(quarters);
    if (quarters - float(quarter) >= 0.5f)
        ++quarter;
    const float x = (quarters - float(quarter)) * 1.57079632679f;
    const float x2 = x * x;
    const float s = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f - x2 * (1.0f / 5040.0f))));
    const float c =
        1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f))));
    switch (quarter & 3) {
    case 0:
        sine = s;
        cosine = c;
        break;
    case 1:
        sine = c;
        cosine = -s;
        break;
    case 2:
        sine = -s;
        cosine = -c;
        break;
    default:
        sine = -c;
        cosine = s;
        break;
    }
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
