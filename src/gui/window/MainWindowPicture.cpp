// Opening a picture that carries its script: the script in a new tab, built with the
// picture's seed and seen through the picture's camera.

#include "MainWindow.h"

#include "WindowDialogs.h"
#include "base/logging/Logging.h"
#include "export/picture/CameraText.h"
#include "export/picture/PictureMetadata.h"
#include "gui/view/EngineWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

bool MainWindow::isPictureFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

void MainWindow::openPicture(const QString& path) {
    Export::Picture::PictureSource source;
    QString error;
    if (!Export::Picture::readSource(path, source, error)) {
        QMessageBox box(QMessageBox::Warning, tr("Tesserin"),
                        tr("Cannot open the script of %1:\n%2").arg(path, error), QMessageBox::Ok,
                        this);
        dialogs->exec(box);
        return;
    }
    // A new script: saving it asks for a name, the picture stays as it is.
    openTab(QString());
    currentEditor()->setPlainText(source.script);
    if (source.seed) {
        // The picture's seed as it stands, not the next one.
        autoIncrementBox->setChecked(false);
        seedBox->setValue(*source.seed);
    }
    logInfo(tr("Opened the script of the picture %1, with its seed %2.")
                .arg(path)
                .arg(seedBox->value()));
    render();
    const ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    if (!tab.built || source.drawing.settings.isEmpty())
        return;
    view->setCamera(
        Export::Picture::pictureCamera(source.drawing.settings, view->camera(), *tab.scene));
    view->requestRedraw();
    logInfo(tr("The view shows the picture's camera."));
}

} // namespace Tesserin::Gui
