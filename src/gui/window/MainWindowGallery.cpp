// View → Seed gallery: thumbnails of the current script for a page of seeds, one of which a
// click builds in the view.

#include "MainWindow.h"

#include "WindowDialogs.h"

#include "gui/gallery/SeedGallery.h"
#include "gui/view/EngineWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>

namespace Tesserin::Gui {

void MainWindow::addSeedGalleryToViewMenu() {
    if (!menuView->isEmpty())
        menuView->addSeparator();
    menuView->addAction(actionSeedGallery);
}

void MainWindow::toggleSeedGallery() {
    if (seedGallery && seedGallery->isVisible()) {
        seedGallery->close();
        return;
    }
    if (!requireOpenTab())
        return;
    if (!seedGallery) {
        auto current = [this] {
            SeedGallery::Source source;
            if (QTextEdit* editor = currentEditor()) {
                source.script = editor->toPlainText();
                source.document = editor->document();
            }
            source.camera = view->camera();
            return source;
        };
        auto askFileName = [this](const QString& caption, const QString& filter) {
            return dialogs->saveFileName(seedGallery, caption, QString(), filter);
        };
        seedGallery = new SeedGallery(current, askFileName, this);
        // The same command closes it from the gallery's own window.
        seedGallery->addAction(actionSeedGallery);
        connect(seedGallery, &SeedGallery::seedChosen, this, &MainWindow::adoptGallerySeed);
    }
    seedGallery->showFrom(seedBox->value());
}

void MainWindow::adoptGallerySeed(int seed) {
    // The chosen seed is built as it is, not the one after it.
    autoIncrementBox->setChecked(false);
    seedBox->setValue(seed);
    render();
}

} // namespace Tesserin::Gui
