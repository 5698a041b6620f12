// The window's template export and screenshot commands.

#include "MainWindow.h"

namespace Tesserin::GUI {

// The two template submenus of the Render menu, from the misc folder's templates.
void MainWindow::buildTemplateMenus() {
    // TODO: template submenus ("Template Render to Clipboard", "Template Render to File...").
}

void MainWindow::templateRender() {
    templateRender(QString());
}

void MainWindow::templateRenderToFile() {
    // TODO: template export to a file.
}

void MainWindow::templateRender(QString fileName) {
    Q_UNUSED(fileName);
    // TODO: the template export pipeline.
}

void MainWindow::makeScreenshot() {
    // TODO: save the view as an image.
}

} // namespace Tesserin::GUI
