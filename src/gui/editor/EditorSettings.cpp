/*
 * Loads, checks and stores the look of the editors, and works out the font and darkness they use.
 * The base font and the zoom are kept apart, so zooming never alters the chosen font. Values read
 * from the store are brought into range before they are used.
 */
#include "EditorSettings.h"
#include "gui/settings/ProgramSettings.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

#include <algorithm>

namespace Tesserin::Gui {

namespace {

const char* const fontKey = "editor/font";
const char* const zoomKey = "editor/zoom";
const char* const tabWidthKey = "editor/tabWidth";
const char* const themeKey = "editor/theme";

// A font sized in pixels reports -1 points; 10 then stands in, so that zooming has a number to
// start from.
int pointSize(const QFont& font) {
    return font.pointSize() > 0 ? font.pointSize() : 10;
}

bool desktopIsDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    // Older Qt cannot tell: a dark desktop shows in the palette's window colour.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

bool EditorSettings::evenWidths(const QFont& font) {
    // Some fixed-pitch fonts do not say so (fontconfig's spacing): their letters tell.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) ==
           metrics.horizontalAdvance(QLatin1Char('W'));
}

QFont EditorSettings::defaultFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!evenWidths(font)) {
        font = QFont(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

EditorSettings EditorSettings::load() {
    const QSettings settings = programSettings();
    EditorSettings result;
    QFont stored;
    // The stored font replaces the default only if its text can be parsed.
    if (settings.contains(fontKey) && stored.fromString(settings.value(fontKey).toString()))
        result.font = stored;
    result.tabWidth =
        std::clamp(settings.value(tabWidthKey, result.tabWidth).toInt(), 1, widestTab);
    const int theme = settings.value(themeKey, int(result.theme)).toInt();
    // The check relies on FollowDesktop being the first enumerator and Dark the last; a number
    // outside them leaves the default.
    if (theme >= int(EditorTheme::FollowDesktop) && theme <= int(EditorTheme::Dark))
        result.theme = EditorTheme(theme);
    // Comes after the font, because the limits of the zoom depend on the font's size.
    result.zoomBy(settings.value(zoomKey, 0).toInt());
    return result;
}

void EditorSettings::store() const {
    QSettings settings = programSettings();
    settings.setValue(fontKey, font.toString());
    settings.setValue(zoomKey, zoom);
    settings.setValue(tabWidthKey, tabWidth);
    settings.setValue(themeKey, int(theme));
}

QFont EditorSettings::zoomedFont() const {
    QFont zoomed = font;
    zoomed.setPointSize(std::clamp(pointSize(font) + zoom, smallestSize, largestSize));
    return zoomed;
}

void EditorSettings::zoomBy(int steps) {
    const int size = pointSize(font);
    // For a 10 point font the zoom stays between -6 and 86. Clamping the zoom itself, not just the
    // resulting size, lets the first step back from a limit take effect at once.
    zoom = std::clamp(zoom + steps, smallestSize - size, largestSize - size);
}

bool EditorSettings::dark() const {
    if (theme == EditorTheme::FollowDesktop)
        return desktopIsDark();
    return theme == EditorTheme::Dark;
}

} // namespace Tesserin::Gui
