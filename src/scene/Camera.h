#pragma once
// Camera: how the view looks at the world. A world point p lands at
// translation + scale * (rotation * (p - pivot)) in eye coordinates, which a perspective
// projection (vertical field of view, near and far clipping) maps onto the viewport. A plain
// value: the window and the headless renderer each hold one.

#include "Bounds.h"

#include "base/math/Float3.h"
#include "base/math/Float4x4.h"

#include <array>

namespace Tesserin::Scene {

using Tesserin::Base::Math::Float4x4;

class Camera {
public:
    // Column-major, as glLoadMatrixd takes it.
    using Matrix = std::array<double, 16>;

    Float3 translation{0.0f, 0.0f, -20.0f};
    double scale = 0.4;
    Float4x4 rotation;
    Float3 pivot{0.0f, 0.0f, 0.0f};

    double fieldOfView = 22.0; // vertical, degrees
    double nearClipping = 5.0;
    double farClipping = 60.0;

    // Translation, scale, rotation and pivot as at the start; projection and viewport stay.
    void resetView();

    // The viewport in logical pixels, and the device pixels per logical pixel. A zero height
    // leaves the previous viewport (and so the projection) as it was.
    void setViewport(int width, int height, double devicePixelRatio = 1.0);
    int viewportWidth() const { return width; }
    int viewportHeight() const { return height; }
    // x, y, width, height in device pixels, as glViewport takes them.
    std::array<int, 4> deviceViewport() const;

    // The world-to-eye matrix: translate, scale uniformly (in single precision), rotate,
    // translate by -pivot.
    Matrix modelView() const;
    // gluPerspective's matrix, every argument rounded to single precision first.
    Matrix projection() const;

    // The world point under logical pixel (x, y), y growing downward, at depth 0 (near
    // plane) .. 1 (far plane). False where the camera is singular (a scale of 0).
    bool unproject(double x, double y, double depth, Float3& out) const;
    // The logical pixel (x, y, y downward) and depth 0..1 of world point p; false for a point
    // in the eye's plane.
    bool project(const Float3& p, Float3& window) const;

    // Frames the whole of `bounds`: the pivot goes to its centre, the translation straight
    // ahead between the clipping planes, and the scale is the largest (less a small margin)
    // that keeps all eight corners in the viewport and between the clipping planes.
    // The rotation stays. Empty bounds change nothing; a single point is only centred.
    void fitToBounds(const Bounds& bounds);

    bool operator==(const Camera& o) const;
    bool operator!=(const Camera& o) const { return !(*this == o); }

private:
    int width = 1;
    int height = 1;
    double pixelRatio = 1.0;
};

} // namespace Tesserin::Scene
