#include "OrbitControl.h"

#include <algorithm>

namespace Tesserin::Scene {

namespace {

bool usable(const Float3& v) {
    return v.isFinite() && v != Float3();
}

} // namespace

bool OrbitControl::turn(Camera& camera, double dx, double dy, double pointerX, double pointerY) {
    // The screen's right and down directions, in world coordinates, at the pointer.
    Float3 p0, px, py;
    if (!camera.unproject(pointerX, pointerY, 1.0, p0) ||
        !camera.unproject(pointerX + 10, pointerY, 1.0, px) ||
        !camera.unproject(pointerX, pointerY + 10, 1.0, py))
        return false;
    const Float3 xDir = (px - p0).normalized();
    const Float3 yDir = (py - p0).normalized();
    // A degenerate camera (scale 0) gives no directions; a zero axis would shrink the world.
    if (!usable(xDir) || !usable(yDir))
        return false;
    camera.rotation = camera.rotation * Float4x4::rotation(yDir, float(-5.0 * dx)) *
                      Float4x4::rotation(xDir, float(5.0 * dy));
    return true;
}

void OrbitControl::zoomAndRoll(Camera& camera, double dx, double dy, double pointerX,
                               double pointerY) {
    camera.scale = std::max(camera.scale + 4.0 * dy, minimumScale);
    roll(camera, dx, pointerX, pointerY);
}

bool OrbitControl::roll(Camera& camera, double dx, double pointerX, double pointerY) {
    // The line of sight through the pointer, towards the viewer.
    Float3 nearPoint, farPoint;
    if (!camera.unproject(pointerX, pointerY, 0.0, nearPoint) ||
        !camera.unproject(pointerX, pointerY, 1.0, farPoint))
        return false;
    const Float3 axis = nearPoint - farPoint;
    if (!usable(axis))
        return false;
    camera.rotation = camera.rotation * Float4x4::rotation(axis, float(5.0 * dx));
    return true;
}

void OrbitControl::pan(Camera& camera, double dx, double dy) {
    camera.translation.x += float(translationSpeed * mouseSpeed * dx);
    camera.translation.y -= float(translationSpeed * mouseSpeed * dy);
}

bool OrbitControl::wheel(Camera& camera, int delta) {
    if (!(minimumScale < camera.scale))
        return false;
    camera.scale -= (delta / 8000.0) * mouseSpeed;
    return true;
}

} // namespace Tesserin::Scene
