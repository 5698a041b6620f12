/*
 * Builds camera rotations about the x and y axes, from a view's name or from a number of turns.
 * The list of names and the chain of comparisons are separate, so a new view has to be added to
 * both.
 */
#include "ViewPresets.h"

#include <cmath>

namespace Tesserin::Scene {

using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace {

constexpr double pi = 3.14159265358979323846;

Float4x4 turn(const Float3& axis, double degrees) {
    return Float4x4::rotation(axis, float(degrees * pi / 180.0));
}

const Float3 xAxis(1.0f, 0.0f, 0.0f);
const Float3 yAxis(0.0f, 1.0f, 0.0f);

} // namespace

QStringList viewNames() {
    return {QStringLiteral("front"), QStringLiteral("back"), QStringLiteral("left"),
            QStringLiteral("right"), QStringLiteral("top"),  QStringLiteral("bottom"),
            QStringLiteral("iso")};
}

// The comparison is case-sensitive: "Front" gives nullopt.
std::optional<Float4x4> viewRotation(const QString& name) {
    if (name == QLatin1String("front"))
        return Float4x4::identity();
    if (name == QLatin1String("back"))
        return turn(yAxis, 180.0);
    if (name == QLatin1String("left")) // the -x side faces the viewer
        return turn(yAxis, 90.0);
    if (name == QLatin1String("right"))
        return turn(yAxis, -90.0);
    if (name == QLatin1String("top")) // +y toward the viewer, -z up on the screen
        return turn(xAxis, 90.0);
    if (name == QLatin1String("bottom"))
        return turn(xAxis, -90.0);
    // The turn about y acts first and brings (1, 1, 1) to (0, 1, √2); the tilt of about 35.26
    // degrees then brings that onto +z, toward the viewer.
    if (name == QLatin1String("iso")) // from +x, +y, +z: the classic isometric angle
        return turn(xAxis, std::atan(1.0 / std::sqrt(2.0)) * 180.0 / pi) * turn(yAxis, -45.0);
    return std::nullopt;
}

Float4x4 turnedAboutVertical(const Float4x4& rotation, double turns) {
    return rotation * Float4x4::rotation(yAxis, float(2.0 * pi * turns));
}

} // namespace Tesserin::Scene
