#pragma once
// Float4x4: a 4x4 affine transformation in single precision, stored column-major
// (row r, column c at index 4*c + r) exactly as glMultMatrixf expects it.

#include "Float3.h"

#include <array>

namespace Tesserin::Base::Math {

class Float4x4 {
public:
    // The identity.
    constexpr Float4x4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    static constexpr Float4x4 identity() { return Float4x4(); }
    static Float4x4 translation(float x, float y, float z);
    static Float4x4 scaling(float sx, float sy, float sz);
    // Right-handed rotation by `angle` radians about the line through the origin along `axis`.
    static Float4x4 rotation(const Float3& axis, float angle);

    float& operator()(int row, int column) { return m[4 * column + row]; }
    float operator()(int row, int column) const { return m[4 * column + row]; }
    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }

    Float4x4 operator*(const Float4x4& b) const;
    // Point transform: the first three rows of M * (x, y, z, 1); row 3 is ignored.
    Float3 operator*(const Float3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }

    bool operator==(const Float4x4& o) const { return m == o.m; }
    bool operator!=(const Float4x4& o) const { return m != o.m; }

    const float* data() const { return m.data(); }
    float* data() { return m.data(); }

private:
    std::array<float, 16> m;
};

} // namespace Tesserin::Base::Math
