/*
 * Builds single changes of frame or colour, joins them, and applies them to a placement. The
 * factories fill either the matrix or the colour fields and leave the others at their neutral
 * defaults, so combine can chain them freely. For an absolute colour the same fields hold final
 * values instead of changes, and absoluteColor tells combine and applyTo which meaning holds.
 */
#include "Transformation.h"

#include "ColorNames.h"

#include <cmath>

using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace Tesserin::Engine {

namespace {

Transformation withMatrix(const Float4x4& m) {
    Transformation t;
    t.matrix = m;
    return t;
}

// Rotations and scalings act about the unit cube's centre c: T(c) * m * T(-c).
Float4x4 aboutCentre(const Float4x4& m, float cx, float cy, float cz) {
    // The rightmost factor acts first: the centre moves to the origin, m acts, and the centre
    // moves back. Scaling x by 2 about 0.5 thus sends 0 to -0.5 and 1 to 1.5.
    return Float4x4::translation(cx, cy, cz) * m * Float4x4::translation(-cx, -cy, -cz);
}

float clamp01(float v) {
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

// Brings a hue into range as repeatedly subtracting (while above 360) and then adding
// (while below 0) 360 would, but in constant time: the float steps of that loop are exact,
// so the remainder gives the same result, and a huge hue cannot stall the build.
float wrapHue(float hue) {
    // Exactly 360 is kept, as in the loop described above: 725 becomes 5, but 720 becomes 360 and
    // not 0.
    if (hue > 360.0f) {
        const double r = std::fmod(double(hue), 360.0);
        hue = r == 0.0 ? 360.0f : float(r);
    }
    if (hue < 0.0f) {
        // fmod keeps the sign of the hue, so -725 leaves -5 and ends as 355; -360 leaves zero and
        // ends as 0.
        const double r = std::fmod(double(hue), 360.0);
        hue = r == 0.0 ? 0.0f : float(r + 360.0);
    }
    return hue;
}

} // namespace

Transformation Transformation::translateX(double d) {
    return withMatrix(Float4x4::translation(float(d), 0, 0));
}
Transformation Transformation::translateY(double d) {
    return withMatrix(Float4x4::translation(0, float(d), 0));
}
Transformation Transformation::translateZ(double d) {
    return withMatrix(Float4x4::translation(0, 0, float(d)));
}

Transformation Transformation::rotateX(double radians) {
    // The centre's coordinate along the axis can be 0, since a shift along the axis of a rotation
    // does not alter the result.
    return withMatrix(aboutCentre(Float4x4::rotation({1, 0, 0}, float(radians)), 0, 0.5f, 0.5f));
}
Transformation Transformation::rotateY(double radians) {
    return withMatrix(aboutCentre(Float4x4::rotation({0, 1, 0}, float(radians)), 0.5f, 0, 0.5f));
}
Transformation Transformation::rotateZ(double radians) {
    return withMatrix(aboutCentre(Float4x4::rotation({0, 0, 1}, float(radians)), 0.5f, 0.5f, 0));
}

Transformation Transformation::scale(double x, double y, double z) {
    return withMatrix(
        aboutCentre(Float4x4::scaling(float(x), float(y), float(z)), 0.5f, 0.5f, 0.5f));
}

Transformation Transformation::fromMatrix(const double values[9]) {
    Float4x4 m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m(row, column) = float(values[3 * row + column]);
    return withMatrix(aboutCentre(m, 0.5f, 0.5f, 0.5f));
}

Transformation Transformation::hsvChange(float h, float s, float b, float a) {
    Transformation t;
    t.deltaHue = h;
    t.scaleSaturation = s;
    t.scaleBrightness = b;
    t.scaleAlpha = a;
    return t;
}

Transformation Transformation::fromColor(const QString& name) {
    const QColor colour = colorFromName(name).toHsv();
    Transformation t;
    // QColor gives the hue in degrees, stored as it is, and the other three as 0 to 255, brought
    // here to 0 to 1.
    t.deltaHue = float(colour.hue());
    t.scaleSaturation = float(colour.saturation() / 255.0);
    t.scaleBrightness = float(colour.value() / 255.0);
    t.scaleAlpha = float(colour.alpha() / 255.0);
    t.absoluteColor = true;
    return t;
}

void Transformation::combine(const Transformation& other) {
    // With this order `other` acts inside the frame this transformation has set up, matching
    // applyTo, which also multiplies on the right.
    matrix = matrix * other.matrix;
    if (other.absoluteColor) {
        absoluteColor = true;
        deltaHue = other.deltaHue;
        scaleSaturation = other.scaleSaturation;
        scaleBrightness = other.scaleBrightness;
        scaleAlpha = other.scaleAlpha;
    } else {
        // absoluteColor is left as it was, so a relative change after an absolute colour adjusts
        // that colour. Nothing is clamped here: brightness factors 2 and 0.5 combine to 1 and
        // leave 0.8 at 0.8, while two separate applyTo calls would give 1 and then 0.5.
        deltaHue += other.deltaHue;
        scaleSaturation *= other.scaleSaturation;
        scaleBrightness *= other.scaleBrightness;
        scaleAlpha *= other.scaleAlpha;
    }
}

void Transformation::applyTo(Placement& p) const {
    p.matrix = p.matrix * matrix;
    if (absoluteColor) {
        p.hue = deltaHue;
        p.saturation = scaleSaturation;
        p.brightness = scaleBrightness;
        p.alpha = scaleAlpha;
    } else {
        // A hue of 350 changed by 20 wraps to 10, whereas a saturation of 0.5 scaled by 3 stops at
        // 1.
        p.hue = wrapHue(p.hue + deltaHue);
        p.saturation = clamp01(p.saturation * scaleSaturation);
        p.brightness = clamp01(p.brightness * scaleBrightness);
        p.alpha = clamp01(p.alpha * scaleAlpha);
    }
}

BuildState Transformation::applyTo(const BuildState& state) const {
    // Works on a copy, so the caller's state can serve again as the start of another branch.
    BuildState result(state);
    applyTo(result.placement());
    return result;
}

} // namespace Tesserin::Engine
