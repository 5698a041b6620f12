#include "BuildProgressDialog.h"

#include <QCoreApplication>
#include <QWindow>

#include <limits>

namespace Tesserin::Gui {

namespace {

// How long the dialog may wait for the window system to map it before it paints anyway.
constexpr int longestExposeWaitMs = 250;

} // namespace

BuildProgressDialog::BuildProgressDialog(QWidget* window)
    : progress(QStringLiteral("Building objects..."), QStringLiteral("Cancel"), 0, 100, window) {
    progress.setWindowModality(Qt::WindowModal);
    // Without a title of its own the dialog would carry the program's file name.
    progress.setWindowTitle(QCoreApplication::translate("MainWindow", "Building - Tesserin"));
    // The builder decides when the dialog appears and when events run: the dialog must
    // neither show itself after a while nor process events inside setValue, which it does
    // once it has shown itself.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.reset();
}

void BuildProgressDialog::show() {
    started.start();
    waitingToShow = true;
}

void BuildProgressDialog::update(int percent, const QString& label) {
    progress.setLabelText(label);
    progress.setValue(percent);
    if (waitingToShow && started.elapsed() >= showDelayMs)
        showPainted();
    // Until the dialog blocks the window, its commands wait for the build to end.
    QCoreApplication::processEvents(waitingToShow ? QEventLoop::ExcludeUserInputEvents
                                                  : QEventLoop::AllEvents);
}

void BuildProgressDialog::showPainted() {
    waitingToShow = false;
    progress.show();
    // The build holds the event loop until its next update: the dialog is painted now, once
    // the window system has mapped it, or it would stand there unpainted.
    QElapsedTimer waited;
    waited.start();
    while (!(progress.windowHandle() && progress.windowHandle()->isExposed()) &&
           waited.elapsed() < longestExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    progress.repaint();
}

bool BuildProgressDialog::wasCanceled() const {
    return progress.wasCanceled();
}

void BuildProgressDialog::finish() {
    waitingToShow = false;
    progress.setValue(100);
    progress.hide();
}

void BuildProgressDialog::cancel() {
    progress.cancel();
}

} // namespace Tesserin::Gui
