/*
 * Builds the matrices that carry world points to the screen and back, and chooses a scale that
 * frames a box. The modelview and projection are recomputed from the camera's fields on each call,
 * so nothing cached can go stale when a public field is changed. project() runs a point forward
 * through their product and unproject() runs it back through the inverse, both dividing by w at
 * the end. The viewport size feeds the aspect ratio, so set it before projecting or fitting.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tesserin::Scene {

namespace {

using Matrix = Camera::Matrix;

constexpr double pi = 3.14159265358979323846;

// Column-major product a * b, as OpenGL composes matrices.
Matrix multiply(const Matrix& a, const Matrix& b) {
    // Element (row, c) is stored at 4 * c + row. In a * b, b acts on a point first.
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = sum;
        }
    return r;
}

Matrix translationMatrix(const Float3& t) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
}

// Leaves w undivided, so callers must test it for zero before dividing.
std::array<double, 4> transform(const Matrix& m, const std::array<double, 4>& v) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return r;
}

// The inverse by cofactors; false for a singular matrix.
bool invert(const Matrix& m, Matrix& inv) {
    // Fills inv with the undivided cofactors while still reading m, so the two must be different
    // matrices. On a false return inv holds these unscaled values.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of inv times the first column of m gives the determinant, reusing cofactors
    // already computed.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det))
        return false;
    for (double& v : inv)
        v /= det;
    return true;
}

} // namespace

void Camera::resetView() {
    // Translation, scale and pivot repeat the initialisers in Camera.h; change both together.
    translation = Float3(0.0f, 0.0f, -20.0f);
    scale = 0.4;
    rotation = Float4x4::identity();
    pivot = Float3(0.0f, 0.0f, 0.0f);
}

void Camera::setViewport(int w, int h, double devicePixelRatio) {
    // projection() and fitToBounds() divide by the height, so a zero must never be stored. Width
    // and ratio are dropped with it.
    if (h == 0)
        return;
    width = w;
    height = h;
    pixelRatio = devicePixelRatio;
}

std::array<int, 4> Camera::deviceViewport() const {
    // Rounds to the nearest whole pixel: 101 logical pixels at a ratio of 1.5 give 151.5, stored
    // as 152.
    return {0, 0, int(std::lround(width * pixelRatio)), int(std::lround(height * pixelRatio))};
}

Matrix Camera::modelView() const {
    const float s = float(scale);
    const Matrix scaling{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
    Matrix turn;
    // Copied index for index, so rotation has to use the same column-major order as Matrix.
    for (int i = 0; i < 16; ++i)
        turn[i] = rotation[i];
    // Read from right to left for a point: the pivot moves to the origin first, so rotation and
    // scale act about it, and translation comes last, unscaled.
    return multiply(multiply(multiply(translationMatrix(translation), scaling), turn),
                    translationMatrix(-pivot));
}

Matrix Camera::projection() const {
    const double fovy = float(fieldOfView);
    const double aspect = float(double(width) / double(height));
    const double zNear = float(nearClipping);
    const double zFar = float(farClipping);
    // Degrees to radians and halving in one step: a field of 22 gives the tangent of 11 degrees,
    // so f is about 5.14.
    const double f = 1.0 / std::tan(fovy * pi / 360.0);
    Matrix p{};
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (zFar + zNear) / (zNear - zFar);
    // Makes clip w equal to minus eye z, the distance in front of the eye.
    p[11] = -1.0;
    p[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return p;
}

bool Camera::unproject(double x, double y, double depth, Float3& out) const {
    Matrix inverse;
    if (!invert(multiply(projection(), modelView()), inverse))
        return false;
    const std::array<int, 4> vp = deviceViewport();
    const double wx = x * pixelRatio;
    // Window y grows upward from the bottom edge, so logical y is flipped: y = 0 becomes the full
    // device height, which maps to +1 below.
    const double wy = vp[3] - y * pixelRatio;
    const std::array<double, 4> ndc{(wx - vp[0]) / vp[2] * 2.0 - 1.0,
                                    (wy - vp[1]) / vp[3] * 2.0 - 1.0, 2.0 * depth - 1.0, 1.0};
    const std::array<double, 4> world = transform(inverse, ndc);
    if (world[3] == 0.0)
        return false;
    out =
        Float3(float(world[0] / world[3]), float(world[1] / world[3]), float(world[2] / world[3]));
    // out has already been written here, so callers must ignore it on false. The test also catches
    // the division by a zero viewport width.
    return out.isFinite();
}

bool Camera::project(const Float3& p, Float3& window) const {
    const std::array<double, 4> clip =
        transform(multiply(projection(), modelView()), {p.x, p.y, p.z, 1.0});
    if (clip[3] == 0.0)
        return false;
    // The divide maps the view volume to -1..1 on each axis. Points outside it still give a
    // result, so true does not mean visible.
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    window = Float3(float((nx + 1.0) * 0.5 * width), float((1.0 - ny) * 0.5 * height),
                    float((nz + 1.0) * 0.5));
    return window.isFinite();
}

void Camera::fitToBounds(const Bounds& bounds) {
    if (bounds.empty || !bounds.min.isFinite() || !bounds.max.isFinite())
        return;
    pivot = bounds.centre();
    // Straight ahead, halfway between the clipping planes.
    const double distance = 0.5 * (nearClipping + farClipping);
    translation = Float3(0.0f, 0.0f, float(-distance));

    // A corner at a = rotation * (corner - pivot) lands at (s a.x, s a.y, s a.z - distance)
    // in eye coordinates. It is in view while s |a.x| <= (distance - s a.z) tan(half width),
    // likewise for y, and between the clipping planes; the largest scale that keeps all
    // eight corners so, with a margin, frames the structure.
    const double tanHeight = std::tan(fieldOfView * pi / 360.0);
    const double tanWidth = tanHeight * double(width) / double(height);
    double fit = std::numeric_limits<double>::infinity();
    // Each condition is rearranged to scale * reach <= room. A reach of zero or less holds at any
    // positive scale and sets no limit.
    auto limit = [&fit](double reach, double room) {
        if (reach > 0.0)
            fit = std::min(fit, room / reach);
    };
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the counter choose max or min for x, y and z: corner 5 is (max, min,
        // max).
        const Float3 p(corner & 1 ? bounds.max.x : bounds.min.x,
                       corner & 2 ? bounds.max.y : bounds.min.y,
                       corner & 4 ? bounds.max.z : bounds.min.z);
        // Subtracting the rotated origin cancels any offset the matrix adds, leaving the turned
        // difference alone.
        const Float3 a = rotation * (p - pivot) - rotation * Float3();
        // From s |a.x| <= (distance - s a.z) tanWidth, with the a.z term moved to the left. For
        // corner (1, 1, 1), no rotation, a square viewport and default clipping, reach is about
        // 1.194 and room 6.317, allowing a scale up to about 5.29.
        limit(std::abs(a.x) + a.z * tanWidth, distance * tanWidth);
        limit(std::abs(a.y) + a.z * tanHeight, distance * tanHeight);
        limit(a.z, distance - nearClipping);
        limit(-a.z, farClipping - distance);
    }
    // A single point leaves fit infinite and a zero width makes it 0; both keep the old scale,
    // though pivot and translation have already moved.
    if (std::isfinite(fit) && fit > 0.0)
        scale = 0.95 * fit;
}

bool Camera::operator==(const Camera& o) const {
    // Exact comparison, viewport included; a new field must be added here or changes to it will go
    // unnoticed.
    return translation == o.translation && scale == o.scale && rotation == o.rotation &&
           pivot == o.pivot && fieldOfView == o.fieldOfView && nearClipping == o.nearClipping &&
           farClipping == o.farClipping && width == o.width && height == o.height &&
           pixelRatio == o.pixelRatio;
}

} // namespace Tesserin::Scene
