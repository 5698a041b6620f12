#pragma once
// Reading colour names the way scripts write them (names such as "red" and hexadecimal
// forms such as "#f00"), in one place for every Qt version.

#include <QColor>
#include <QString>

namespace Tesserin::Engine {

// An invalid QColor when the name is not a colour.
inline QColor colorFromName(const QString& name) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    return QColor::fromString(name);
#else
    QColor c;
    c.setNamedColor(name);
    return c;
#endif
}

} // namespace Tesserin::Engine
