// The window's mesh export: the current script built into a retained scene, which is then
// written as a glTF, PLY, OBJ or STL file.

#include "MainWindow.h"

#include "MeshExportChoices.h"
#include "WindowDialogs.h"
#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/SceneRecorder.h"
#include "export/mesh/MeshFileWriter.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>

using namespace Tesserin::Base::Logging;
using Tesserin::Base::Exceptions::Exception;

namespace Tesserin::Gui {

namespace {

// The extension of a filter entry that names one format, such as "PLY binary (*.ply)";
// empty for an entry of several.
QString filterExtension(const QString& filterEntry) {
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    return single.match(filterEntry).captured(1);
}

} // namespace

void MainWindow::exportMesh() {
    // Reached again from the builder's event pass: one build at a time.
    if (buildRunning() || !requireOpenTab())
        return;
    QString chosenFilter;
    QString fileName = dialogs->saveFileName(this, tr("Export Mesh"), "output.glb",
                                             Export::Mesh::meshFileFilter(), &chosenFilter);
    if (fileName.isEmpty()) {
        logInfo(tr("User cancelled."));
        return;
    }
    // A name without an extension takes the one of the format chosen in the dialog. The
    // dialog asked about replacing the name it was given, not this one.
    const QString extension = filterExtension(chosenFilter);
    if (QFileInfo(fileName).suffix().isEmpty() && !extension.isEmpty()) {
        fileName += "." + extension;
        if (!mayReplace(fileName, tr("Export Mesh"))) {
            logInfo(tr("User cancelled."));
            return;
        }
    }
    if (!Export::Mesh::meshFormatForPath(fileName)) {
        logWarning(tr("Invalid mesh extension."));
        logWarning(tr("File must be one of the following types: ") +
                   Export::Mesh::meshExtensions().join(","));
        return;
    }

    logInfo(tr("Starting Mesh Export: ") + fileName);
    Export::Mesh::MeshFileWriter writer(fileName, meshExportOptions());
    // Before the build, so that an unwritable destination is told at once.
    if (!writer.open()) {
        warnUnwritable(fileName, writer.error());
        return;
    }
    Scene::Scene scene;
    try {
        Engine::SceneRecorder renderer(&scene);
        // The seed box is used as it stands: exports never advance it.
        if (const std::optional<int> scriptSeed =
                buildScript(renderer, currentEditor()->toPlainText(), true))
            showScriptSeed(*scriptSeed);
    } catch (const Exception& error) {
        // Nothing is written.
        logWarning(error.message());
        return;
    }

    logInfo(tr("Writing to file: ") + QFileInfo(fileName).absoluteFilePath());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writer.write(scene);
    QApplication::restoreOverrideCursor();
    if (!written) {
        warnUnwritable(fileName, writer.error());
        return;
    }
    for (const QString& warning : writer.summary().warnings)
        logWarning(warning);
    logInfo(Export::Mesh::summaryLine(writer.summary()));
    logInfo(tr("File saved."));
    logInfo(tr("Done..."));
}

} // namespace Tesserin::Gui
