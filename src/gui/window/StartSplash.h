#pragma once
// StartSplash: the picture shown above the main window at start-up. The keyboard stays with
// the window the whole time: the splash is shown without taking the focus, a key press in the
// program closes it (and still reaches the window), and however it closes (a click, a key, the
// program) the window is activated with the keyboard focus in its current editor. Window
// managers that hand the focus to a newly shown splash would otherwise leave the keyboard
// with no window once the splash is gone.

#include <QPointer>
#include <QSplashScreen>

namespace Tesserin::Gui {

class MainWindow;

class StartSplash : public QSplashScreen {
    Q_OBJECT

public:
    explicit StartSplash(const QPixmap& picture);
    ~StartSplash() override;
    StartSplash(const StartSplash&) = delete;
    StartSplash& operator=(const StartSplash&) = delete;

    // The window that gets the keyboard when the splash closes; the splash is shown while
    // the window is being made.
    void handFocusTo(MainWindow* window);
    // Shows the splash, or shows it again, above the window.
    void showAboveWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<MainWindow> window;
};

} // namespace Tesserin::Gui
