/*
 * Lays a script's optional camera values over a start camera and converts background channels to 8
 * bits.
 */
#include "ViewSettings.h"

namespace Tesserin::Scene {

Camera withScriptCamera(Camera start, const ViewSettings& settings) {
    if (settings.translation)
        start.translation = *settings.translation;
    if (settings.scale)
        start.scale = *settings.scale;
    if (settings.rotation)
        start.rotation = *settings.rotation;
    if (settings.pivot)
        start.pivot = *settings.pivot;
    return start;
}

namespace {

int channel(double v) {
    // Negated so that NaN, which fails every comparison, also ends here and never reaches the
    // conversion to int.
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    // 0.5 gives 127, from 127.5.
    return int(v * 255.0);
}

} // namespace

QColor backgroundColour(double r, double g, double b) {
    return QColor(channel(r), channel(g), channel(b));
}

} // namespace Tesserin::Scene
