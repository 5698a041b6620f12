#include "BoxInstance.h"

#include <cmath>

namespace Tesserin::Export::Mesh {

namespace {

// Edges whose directions meet at right angles to within float rounding of a rotated box;
// anything further off is a shear that an instance would straighten.
constexpr double rightAngleTolerance = 1e-5;

struct Vector {
    double x, y, z;
};

double dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit quaternion (x, y, z, w) of the rotation whose matrix has the columns a, b, c.
std::array<float, 4> quaternion(const Vector& a, const Vector& b, const Vector& c) {
    const double m00 = a.x, m10 = a.y, m20 = a.z;
    const double m01 = b.x, m11 = b.y, m21 = b.z;
    const double m02 = c.x, m12 = c.y, m22 = c.z;
    double q[4]; // x, y, z, w
    const double trace = m00 + m11 + m22;
    // The largest of w, x, y, z is taken from the diagonal, the others from it, for accuracy.
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q[0] = (m21 - m12) / s, q[1] = (m02 - m20) / s, q[2] = (m10 - m01) / s, q[3] = s / 4;
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
        q[0] = s / 4, q[1] = (m01 + m10) / s, q[2] = (m02 + m20) / s, q[3] = (m21 - m12) / s;
    } else if (m11 > m22) {
        const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
        q[0] = (m01 + m10) / s, q[1] = s / 4, q[2] = (m12 + m21) / s, q[3] = (m02 - m20) / s;
    } else {
        const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
        q[0] = (m02 + m20) / s, q[1] = (m12 + m21) / s, q[2] = s / 4, q[3] = (m10 - m01) / s;
    }
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
}

} // namespace

std::optional<BoxInstance> boxInstance(const Scene::BoxRecord& box, UpAxis up) {
    const Float3 edges[3] = {turned(box.dir1, up), turned(box.dir2, up), turned(box.dir3, up)};
    Vector unit[3];
    Float3 scale;
    float* lengths[3] = {&scale.x, &scale.y, &scale.z};
    for (int i = 0; i < 3; ++i) {
        const Vector e{edges[i].x, edges[i].y, edges[i].z};
        const double length = std::sqrt(dot(e, e));
        if (!std::isfinite(length) || float(length) <= 0.0f)
            return std::nullopt;
        unit[i] = {e.x / length, e.y / length, e.z / length};
        *lengths[i] = float(length);
    }
    for (int i = 0; i < 3; ++i)
        if (std::abs(dot(unit[i], unit[(i + 1) % 3])) > rightAngleTolerance)
            return std::nullopt;
    if (dot(cross(unit[0], unit[1]), unit[2]) <= 0)
        return std::nullopt;
    const Float3 base = turned(box.base, up);
    if (!base.isFinite())
        return std::nullopt;
    return BoxInstance{base, quaternion(unit[0], unit[1], unit[2]), scale};
}

} // namespace Tesserin::Export::Mesh
