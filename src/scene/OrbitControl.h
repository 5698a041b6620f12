#pragma once
// OrbitControl: how pointer motion moves a Camera, with no widget involved. Motion is given
// as fractions of the view's width and height (dx to the right, dy downward), the pointer in
// logical pixels of the camera's viewport. A turn and a roll happen about the screen's axes
// and the line of sight at the pointer, so the part of the world under it turns in place.
// A camera that cannot be unprojected (a scale of 0) is left as it is rather than turned by
// a zero or undefined axis.

#include "Camera.h"

namespace Tesserin::Scene {

class OrbitControl {
public:
    // The scale a drag zoom stops at and below which the wheel does nothing.
    static constexpr double minimumScale = 0.01;
    // Multiplies every motion.
    static constexpr double mouseSpeed = 1.0;
    // The translation a pan across the whole view width (or height) makes.
    static constexpr double translationSpeed = 64.0;

    // Turns the world about the screen's vertical axis by dx and its horizontal axis by dy,
    // both through the pointer. False where the camera gives no axes; it is then unchanged.
    static bool turn(Camera& camera, double dx, double dy, double pointerX, double pointerY);
    // Zooms by dy (down enlarges), never below the minimum scale, and rolls the world by dx
    // about the line of sight through the pointer.
    static void zoomAndRoll(Camera& camera, double dx, double dy, double pointerX, double pointerY);
    // Moves the world with the pointer, in the plane of the screen.
    static void pan(Camera& camera, double dx, double dy);
    // A wheel turn of `delta` eighths of a degree zooms out (positive) or in. False where the
    // scale is at or below the minimum (or not a number): the wheel then does nothing.
    static bool wheel(Camera& camera, int delta);

private:
    static bool roll(Camera& camera, double dx, double pointerX, double pointerY);
};

} // namespace Tesserin::Scene
