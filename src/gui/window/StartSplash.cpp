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
    qApp->installEventFilter(this);
}

StartSplash::~StartSplash() {
    qApp->removeEventFilter(this);
}

void StartSplash::handFocusTo(MainWindow* target) {
    window = target;
}

void StartSplash::showAboveWindow() {
    show();
    raise();
}

bool StartSplash::eventFilter(QObject* watched, QEvent* event) {
    // The key goes on to its widget: the user's first F5 or Ctrl+N does what it says.
    if (event->type() == QEvent::KeyPress && isVisible())
        close();
    return QSplashScreen::eventFilter(watched, event);
}

void StartSplash::hideEvent(QHideEvent* event) {
    QSplashScreen::hideEvent(event);
    // After the window system has taken the splash away: some window managers move the
    // focus only then.
    QTimer::singleShot(0, window, [target = window] {
        if (target)
            target->focusCurrentEditor();
    });
}

} // namespace Tesserin::Gui
