/*
 * Builds the basic affine matrices and their product; each builder starts from the identity that
 * the default constructor gives and overwrites only the elements it needs.
 */
#include "Float4x4.h"

#include <cmath>

namespace Tesserin::Base::Math {

Float4x4 Float4x4::translation(float x, float y, float z) {
    Float4x4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Float4x4 Float4x4::scaling(float sx, float sy, float sz) {
    Float4x4 r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

Float4x4 Float4x4::rotation(const Float3& axis, float angle) {
    // In double, then rounded: single-precision sine and cosine are not always the
    // correctly rounded values.
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    const float t = 1.0f - c;
    Float3 a = axis;
    // The formula below needs a unit axis. One whose length already compares equal to 1 is used as
    // given, so normalizing adds no rounding to it.
    if (a.length() != 1.0f)
        a = a.normalized();
    const float x = a.x, y = a.y, z = a.z;
    Float4x4 r;
    r(0, 0) = t * x * x + c;
    r(0, 1) = t * x * y - s * z;
    r(0, 2) = t * x * z + s * y;
    r(1, 0) = t * x * y + s * z;
    r(1, 1) = t * y * y + c;
    r(1, 2) = t * y * z - s * x;
    r(2, 0) = t * x * z - s * y;
    r(2, 1) = t * y * z + s * x;
    r(2, 2) = t * z * z + c;
    return r;
}

// For affine matrices the right factor acts first: (A * B) * p is A * (B * p), up to rounding.
Float4x4 Float4x4::operator*(const Float4x4& b) const {
    Float4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * b(k, c);
            r(row, c) = sum;
        }
    }
    return r;
}

} // namespace Tesserin::Base::Math
