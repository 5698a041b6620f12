#pragma once
// Transformation: one change of a BuildState as written between braces in a script: a frame
// change (moves, turns, scalings and matrices about the unit cube's centre) and a relative
// or absolute change of colour and alpha. A plain value.

#include "BuildState.h"

#include <QString>

namespace Tesserin::Engine {

class Transformation {
public:
    Transformation() = default;

    static Transformation translateX(double d);
    static Transformation translateY(double d);
    static Transformation translateZ(double d);
    static Transformation rotateX(double radians);
    static Transformation rotateY(double radians);
    static Transformation rotateZ(double radians);
    static Transformation scale(double x, double y, double z);
    // Nine values, row by row, of a 3x3 matrix applied about the cube's centre.
    static Transformation fromMatrix(const double values[9]);
    static Transformation hsvChange(float h, float s, float b, float a);
    // An absolute colour; the name must be one QColor accepts (the parser checks it).
    static Transformation fromColor(const QString& name);

    // This transformation followed by `other`.
    void combine(const Transformation& other);
    // A new state: `state` moved into this transformation's frame and recoloured.
    BuildState applyTo(const BuildState& state) const;
    // The same change made in place, on the frame and colour alone.
    void applyTo(Placement& placement) const;

    Tesserin::Base::Math::Float4x4 matrix;
    float deltaHue = 0.0f;
    float scaleSaturation = 1.0f;
    float scaleBrightness = 1.0f;
    float scaleAlpha = 1.0f;
    bool absoluteColor = false;
};

} // namespace Tesserin::Engine
