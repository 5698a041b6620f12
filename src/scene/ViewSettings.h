#pragma once
// ViewSettings: what a script's `set` commands asked of the view, and the one way the window's
// view and the offscreen pictures turn them into what they draw with: a camera and a clear
// colour. Both go through here so that a picture equals the window's view of the same build.

#include "Camera.h"

#include "base/math/Float3.h"
#include "base/math/Float4x4.h"

#include <QColor>

#include <optional>

namespace Tesserin::Scene {

// The camera values are set only when the script set them; the background is black unless
// the script chose another.
struct ViewSettings {
    Float3 background{0.0f, 0.0f, 0.0f};
    std::optional<Float3> translation;
    std::optional<double> scale;
    std::optional<Float4x4> rotation;
    std::optional<Float3> pivot;
};

// `start` with every camera value the script set in its place; the projection, the viewport
// and whatever the script left alone stay as they were.
Camera withScriptCamera(Camera start, const ViewSettings& settings);

// The colour the view clears to for a background of channels 0..1: each channel truncated
// toward zero to 8 bits (out-of-range and NaN values clamp), opaque.
QColor backgroundColour(double r, double g, double b);
inline QColor backgroundColour(const Float3& rgb) {
    return backgroundColour(rgb.x, rgb.y, rgb.z);
}

} // namespace Tesserin::Scene
