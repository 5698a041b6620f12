#pragma once
// The text forms of vectors "[1 3 -10.1]" and 3x3 matrices "[1 0 0 0 1 0 0 0 1]" that set
// commands read (the window writes the same forms when it pastes the camera).

#include "base/math/Float4x4.h"

#include <QString>

namespace Tesserin::Engine {

// Both return false and leave the result unchanged when the text is not of that form.
bool parseVector(const QString& text, Tesserin::Base::Math::Float3& result);
bool parseMatrix(const QString& text, Tesserin::Base::Math::Float4x4& result);

// The same forms written, each number with six significant digits; the matrix is the
// upper-left 3x3 block, row by row.
QString vectorText(const Tesserin::Base::Math::Float3& v);
QString matrixText(const Tesserin::Base::Math::Float4x4& m);

} // namespace Tesserin::Engine
