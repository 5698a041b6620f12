// The window's template export and screenshot commands.

#include "MainWindow.h"

#include "FolderLookup.h"
#include "WindowDialogs.h"
#include "base/exceptions/Exception.h"
#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"
#include "engine/build/ScriptBuild.h"
#include "export/picture/CameraText.h"
#include "export/picture/PictureMetadata.h"
#include "export/template/TemplateExporter.h"
#include "gui/view/EngineWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

#include <memory>

using namespace Tesserin::Base::Logging;
using Tesserin::Base::Exceptions::Exception;

namespace Tesserin::Gui {

void MainWindow::buildTemplateMenus() {
    const QDir misc(miscFolder(), "*.rendertemplate");
    if (!misc.exists()) {
        QAction* missing = menuRender->addAction(tr("Unable to locate: ") + misc.absolutePath());
        missing->setEnabled(false);
        return;
    }
    const QStringList templates = misc.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);

    struct Submenu {
        const char* objectName;
        QString title;
        void (MainWindow::*slot)();
    };
    const Submenu submenus[] = {
        {"menuTemplateClipboard", tr("Template Render to Clipboard"),
         qOverload<>(&MainWindow::templateRender)},
        {"menuTemplateFile", tr("Template Render to File..."), &MainWindow::templateRenderToFile},
    };
    for (const Submenu& submenu : submenus) {
        QMenu* menu = menuRender->addMenu(QIcon(":/images/render.png"), submenu.title);
        menu->setObjectName(submenu.objectName);
        for (const QString& name : templates) {
            auto* action = new QAction(name, this);
            action->setData(name);
            connect(action, &QAction::triggered, this, submenu.slot);
            menu->addAction(action);
        }
    }
}

void MainWindow::templateRender() {
    templateRender(QString());
}

namespace {

// The usual extension of what a template writes, known by the template's name.
QString exportSuffix(const QString& templateName) {
    const QString base = QFileInfo(templateName).completeBaseName().toLower();
    if (base == "povray")
        return "pov";
    if (base == "sunflow")
        return "sc";
    return "txt";
}

} // namespace

QString MainWindow::proposedExportName(const QString& templateName) const {
    const ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    const QFileInfo script(tab.name);
    const QString name = script.completeBaseName() + "." + exportSuffix(templateName);
    // Beside the script; a new tab has no folder yet.
    return tab.hasFile ? script.dir().filePath(name) : name;
}

void MainWindow::templateRenderToFile() {
    // Asking for a file name is pointless when there is nothing to export.
    if (buildRunning() || !requireOpenTab())
        return;
    auto* action = qobject_cast<QAction*>(sender());
    const QString proposed = proposedExportName(action ? action->data().toString() : QString());
    const QString fileName = dialogs->saveFileName(this, tr("Save As"), proposed, QString());
    if (fileName.isEmpty()) {
        logInfo(tr("User cancelled."));
        return;
    }
    templateRender(fileName);
}

void MainWindow::templateRender(QString fileName) {
    // Reached again from the builder's event pass: one build at a time.
    if (buildRunning())
        return;
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        logWarning(tr("No data!"));
        return;
    }
    if (!requireOpenTab())
        return;
    QTextEdit* editor = currentEditor();
    const QString templatePath = QDir(miscFolder()).absoluteFilePath(action->data().toString());

    logInfo(tr("Starting Template BuildSink: ") + fileName);
    // The seed box is used as it stands: exports never advance it.
    Engine::logRandomSeed(seedBox->value());

    // A file export streams into the file as the build runs; the file replaces an old one
    // only when the whole export is on disk.
    std::unique_ptr<Base::Files::OutputFile> file;
    if (!fileName.isEmpty()) {
        file = std::make_unique<Base::Files::OutputFile>(fileName);
        allowDirectWriteIfNeeded(*file);
        if (!file->open()) {
            warnUnwritable(fileName, file->errorString());
            return;
        }
    }

    QString output;
    try {
        Export::Template::TemplateExporter renderer(templatePath);
        renderer.setOutputDevice(file.get());
        if (const std::optional<int> scriptSeed =
                buildScript(renderer, editor->toPlainText(), false))
            showScriptSeed(*scriptSeed);
        output = renderer.output();
    } catch (const Export::Template::OutputError& error) {
        warnUnwritable(fileName, error.message());
        return;
    } catch (const Exception& error) {
        // Nothing is written and the clipboard keeps what it held.
        reportScriptError(editor, error);
        return;
    }

    if (!file) {
        QApplication::clipboard()->setText(output, QClipboard::Clipboard);
        logInfo(tr("Done..."));
        logInfo(tr("Script is now copied to the clipboard"));
        return;
    }

    logInfo(tr("Writing to file: ") + QFileInfo(fileName).absoluteFilePath());
    if (!file->commit()) {
        warnUnwritable(fileName, file->errorString());
        return;
    }
    logInfo(tr("File saved."));
    logInfo(tr("Done..."));
}

void MainWindow::makeScreenshot() {
    // The view shows its picture with or without an open tab.
    QStringList patterns;
    QStringList formats;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        patterns << "*." + QString::fromLatin1(format);
        formats << QString::fromLatin1(format);
    }
    const QString filter = tr("Image Files (") + patterns.join(" ") + ")";

    // Before the dialog: the picture is the one shown when the command was chosen, and a
    // PNG carries the script and seed of the build that made it, as the command line's do.
    QImage image = view->grabFramebuffer();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGB32);
    // With the camera it was seen through, so that tesserin-cli --rebuild draws it again.
    const Export::Picture::DrawingNote drawing{
        Export::Picture::drawingSettings(image.size(), EngineWidget::samplesSetting(),
                                         view->camera()),
        QString(),
        {}};
    const int shownTab = scriptTabBar->currentIndex();
    const std::optional<ScriptTab::BuildSource> source =
        shownTab >= 0 && shownTab < tabs.size() ? tabs[shownTab].source : std::nullopt;

    QString fileName = dialogs->saveFileName(this, tr("Save Screenshot As..."), QString(), filter);
    if (fileName.isEmpty()) {
        logInfo(tr("User cancelled save..."));
        return;
    }
    // A picture without an extension is a PNG picture.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += ".png";
        if (!mayReplace(fileName, tr("Save Screenshot As..."))) {
            logInfo(tr("User cancelled save..."));
            return;
        }
    }
    const QString extension = fileName.section('.', -1).toLower();
    if (!formats.contains(extension)) {
        logWarning(tr("Invalid image extension."));
        logWarning(tr("File must be one of the following types: ") + formats.join(","));
        return;
    }

    // Written whole or not at all: a failed save leaves an earlier picture of that name intact.
    // Encoded first: some formats seek while they write, which a file written in one pass
    // (or a FIFO) cannot. A PNG carries the script and seed of the build it shows.
    QByteArray bytes;
    QString error;
    std::optional<Export::Picture::PictureBuild> build;
    if (source)
        build = Export::Picture::PictureBuild{source->script, source->seed};
    bool saved = !image.isNull() && Export::Picture::encodeShownPicture(image, extension, build,
                                                                        drawing, bytes, error);
    Base::Files::OutputFile file(fileName);
    allowDirectWriteIfNeeded(file);
    saved = saved && file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (saved)
        logInfo(tr("Saved screenshot as: ") + fileName);
    else
        logWarning(tr("Save failed! Filename: ") + fileName);
}

} // namespace Tesserin::Gui
