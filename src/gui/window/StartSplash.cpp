#include "StartSplash.h"

#include "MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace Tesserin::Gui {

StartSplash::StartSplash(const QPixmap& picture)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The splash stays until closed, but does not keep the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);
}

StartSplash::~StartSplash() {
    qApp->removeEventFilter(this);
}

void StartSplash::handFocusTo(MainWindow* target) {
    window = target;
}

void StartSplash::showAboveWindow() {
    // Watches the program's key presses while it is shown.
    qApp->installEventFilter(this);
    show();
    raise();
}

bool StartSplash::eventFilter(QObject* watched, QEvent* event) {
    // The key goes on to its widget: the user's first F5 or Ctrl+N does what it says.
    // A key bound to a shortcut may come only as its override request.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (key && isVisible())
        close();
    return QSplashScreen::eventFilter(watched, event);
}

void StartSplash::hideEvent(QHideEvent* event) {
    QSplashScreen::hideEvent(event);
    qApp->removeEventFilter(this);
    if (!window)
        return;
    // After the window system has taken the splash away: some window managers move the
    // focus only then.
    QTimer::singleShot(0, window, [target = window] {
        if (target)
            target->focusCurrentEditor();
    });
}

} // namespace Tesserin::Gui
