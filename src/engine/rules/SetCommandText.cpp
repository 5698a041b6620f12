/*
 * Converts vectors and 3x3 matrices between their script text and the math types. Both parsers go
 * through parseNumbers with a fixed count and a local array, and assign the result only after the
 * whole text has been accepted. The writers put single spaces between the numbers, as the parsers
 * require.
 */
#include "SetCommandText.h"

#include "base/text/NumberText.h"

#include <QStringList>

#include <cmath>

namespace Tesserin::Engine {

namespace {

// Brackets anywhere are dropped; the rest must be exactly `count` numbers separated by
// single spaces.
bool parseNumbers(QString text, int count, float* values) {
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // Empty parts are kept so that a doubled space raises the count: "1  2 3" splits into four
    // parts and is refused as a vector.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // Values before a bad part are already written when this fails, so callers must not use
        // the array after false.
        values[i] = parts[i].toFloat(&ok);
        // Qt reads "inf" and "nan" as numbers; a camera made of them shows nothing.
        if (!ok || !std::isfinite(values[i]))
            return false;
    }
    return true;
}

} // namespace

bool parseVector(const QString& text, Tesserin::Base::Math::Float3& result) {
    float v[3];
    if (!parseNumbers(text, 3, v))
        return false;
    result = {v[0], v[1], v[2]};
    return true;
}

bool parseMatrix(const QString& text, Tesserin::Base::Math::Float4x4& result) {
    float v[9];
    if (!parseNumbers(text, 9, v))
        return false;
    Tesserin::Base::Math::Float4x4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = v[3 * r + c];
    result = m;
    return true;
}

QString vectorText(const Tesserin::Base::Math::Float3& v) {
    return QLatin1Char('[') + Base::numberText(v.x) + QLatin1Char(' ') + Base::numberText(v.y) +
           QLatin1Char(' ') + Base::numberText(v.z) + QLatin1Char(']');
}

QString matrixText(const Tesserin::Base::Math::Float4x4& m) {
    QString text(QLatin1Char('['));
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // Index 5 is row 1, column 2, the same cell parseMatrix fills from v[5].
        text += Base::numberText(m(i / 3, i % 3));
    }
    return text + QLatin1Char(']');
}

} // namespace Tesserin::Engine
