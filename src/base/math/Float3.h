/*
 * A small value type whose arithmetic works component by component and returns new values, apart
 * from the two compound assignments, which change the object itself. Nothing guards against
 * overflow or NaN along the way, so callers that need finite results must ask for that check.
 */
#pragma once
// Float3: a point or direction in three dimensions, single precision.

#include <cmath>

namespace Tesserin::Base::Math {

struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Float3() = default;
    constexpr Float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Float3 operator+(const Float3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Float3 operator-(const Float3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Float3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Float3 operator-() const { return {-x, -y, -z}; }
    Float3& operator+=(const Float3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Float3& operator-=(const Float3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Exact comparison without tolerance: 0 equals -0, and a vector holding NaN is unequal even to
    // itself.
    constexpr bool operator==(const Float3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Float3& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // A zero vector has no direction: it normalizes to the zero vector instead of NaN.
    Float3 normalized() const {
        // Very short vectors count as zero too: 1e-30 squared underflows to 0 in a float.
        const float l = length();
        if (l == 0.0f)
            return {0.0f, 0.0f, 0.0f};
        return {x / l, y / l, z / l};
    }

    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Order matters: x cross y gives (0, 0, 1), while y cross x gives (0, 0, -1).
    static constexpr Float3 cross(const Float3& a, const Float3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

constexpr Float3 operator*(float s, const Float3& v) {
    return v * s;
}

} // namespace Tesserin::Base::Math
