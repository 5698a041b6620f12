#pragma once
// The named directions a picture can be taken from: camera rotations that turn the named
// side of the structure toward the viewer (y up, as in the window's start view).

#include "base/math/Float4x4.h"

#include <QStringList>

#include <optional>

namespace Tesserin::Scene {

// The rotation of a view name (front, back, left, right, top, bottom, iso); none for any
// other name.
std::optional<Tesserin::Base::Math::Float4x4> viewRotation(const QString& name);
QStringList viewNames();

// The rotation about the world's vertical axis by `turns` full turns, after `rotation`:
// a turntable frame.
Tesserin::Base::Math::Float4x4 turnedAboutVertical(const Tesserin::Base::Math::Float4x4& rotation,
                                                   double turns);

} // namespace Tesserin::Scene
