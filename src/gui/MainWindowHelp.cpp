// The window's Examples menu, about box and web links.

#include "MainWindow.h"

#include <QMenu>

namespace Tesserin::GUI {

// Fills the Examples menu from the examples folder's tree of scripts.
void MainWindow::buildExamplesMenu(QMenu* examplesMenu) {
    Q_UNUSED(examplesMenu);
    // TODO: the Examples menu from the examples folder.
}

void MainWindow::openFile() {
    // TODO: open the example named by the triggering action.
}

void MainWindow::about() {
    // TODO: the about box.
}

void MainWindow::launchSfHome() {
    // TODO: web link.
}

void MainWindow::launchReferenceHome() {
    // TODO: web link.
}

void MainWindow::launchGallery() {
    // TODO: web link.
}

} // namespace Tesserin::GUI
