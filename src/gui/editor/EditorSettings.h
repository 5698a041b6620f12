#pragma once
// EditorSettings: how every script editor looks (font, zoom, tab width, colour theme), kept in
// the settings store and applied to all open editors at once.

#include <QFont>

namespace Tesserin::Gui {

enum class EditorTheme { FollowDesktop, Light, Dark };

struct EditorSettings {
    // The font before zooming.
    QFont font = defaultFont();
    // Points added to the font's size by zooming in (negative: zoomed out).
    int zoom = 0;
    // The width of a tab, and the step of automatic indentation, in spaces.
    int tabWidth = 4;
    EditorTheme theme = EditorTheme::FollowDesktop;

    static EditorSettings load();
    void store() const;

    // The system's fixed-pitch font; a generic monospace family where it has none.
    static QFont defaultFont();
    // Whether every letter of the font is as wide as every other.
    static bool evenWidths(const QFont& font);
    // The font with the zoom applied.
    QFont zoomedFont() const;
    // Changes the zoom by `steps` points, within readable sizes.
    void zoomBy(int steps);
    // Whether the editors are drawn dark: the theme, or the desktop's for FollowDesktop.
    bool dark() const;

    static constexpr int smallestSize = 4;
    static constexpr int largestSize = 96;
    static constexpr int widestTab = 16;
};

} // namespace Tesserin::Gui
