#pragma once

#include <QSettings>

namespace Tesserin::Gui {

// The one place that names where the window keeps its settings (and the session, the recent
// files and the saved views); every part of the window opens its settings through this.
inline QSettings programSettings() {
    return QSettings(QStringLiteral("Quorvane Software"), QStringLiteral("Tesserin"));
}

} // namespace Tesserin::Gui
