// The window's mesh export: the current script built into a retained scene, which is then
// written as a glTF, PLY, OBJ or STL file.

#include "MainWindow.h"

#include "WindowDialogs.h"
#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"
#include "meshexport/MeshFileWriter.h"
#include "model/Random.h"
#include "model/rendering/SceneRenderer.h"

#include <QApplication>
#include <QFileInfo>
#include <QSpinBox>
#include <QTextEdit>

using namespace QuorvaneCore::Logging;
using QuorvaneCore::Exceptions::Exception;

namespace Tesserin::GUI {

void MainWindow::exportMesh() {
    // Reached again from the builder's event pass: one build at a time.
    if (buildRunning() || !requireOpenTab())
        return;
    const QString fileName = dialogs->getSaveFileName(this, tr("Export Mesh"), "output.glb",
                                                      MeshExport::meshFileFilter());
    if (fileName.isEmpty()) {
        logInfo(tr("User cancelled."));
        return;
    }
    if (!MeshExport::meshFormatForPath(fileName)) {
        logWarning(tr("Invalid mesh extension."));
        logWarning(tr("File must be one of the following types: ") +
                   MeshExport::meshExtensions().join(","));
        return;
    }

    logInfo(tr("Starting Mesh Export: ") + fileName);
    // The seed box is used as it stands: exports never advance it.
    Model::Random::seed(seedBox->value());
    logInfo(tr("Random seed: %1").arg(seedBox->value()));
    Scene::Scene scene;
    try {
        Model::Rendering::SceneRenderer renderer(&scene);
        if (const std::optional<int> scriptSeed =
                buildScript(renderer, currentEditor()->toPlainText()))
            showScriptSeed(*scriptSeed);
    } catch (const Exception& error) {
        // Nothing is written.
        logWarning(error.message());
        return;
    }

    logInfo(tr("Writing to file: ") + QFileInfo(fileName).absoluteFilePath());
    MeshExport::MeshFileWriter writer(fileName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writer.write(scene);
    QApplication::restoreOverrideCursor();
    if (!written) {
        QMessageBox box(QMessageBox::Warning, tr("Tesserin"),
                        tr("Cannot write file %1:\n%2.").arg(fileName, writer.error()),
                        QMessageBox::Ok, this);
        dialogs->exec(box);
        return;
    }
    for (const QString& warning : writer.summary().warnings)
        logWarning(warning);
    logInfo(MeshExport::summaryLine(writer.summary()));
    logInfo(tr("File saved."));
    logInfo(tr("Done..."));
}

} // namespace Tesserin::GUI
