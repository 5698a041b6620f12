// The window's Examples menu, about box and web links.

#include "MainWindow.h"

#include "FolderLookup.h"
#include "ReferenceDock.h"
#include "WindowDialogs.h"
#include "base/logging/Logging.h"
#include "gui/settings/ProgramSettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QSet>
#include <QSpacerItem>
#include <QStack>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

namespace {

// The web sites' hosts are settings, so that a moved site needs no new build; the paths are
// the program's own.
struct WebLink {
    const char* settingsKey;
    const char* defaultHost;
    const char* path;
};

const WebLink projectHome = {"links/projectHost", "tesserin.sourceforge.net", "/"};
const WebLink referencePage = {"links/projectHost", "tesserin.sourceforge.net", "/reference.php"};
const WebLink galleryPage = {"links/galleryHost", "www.flickr.com", "/groups/tesserin/"};

// Only a host name is taken from the settings: whatever else a stored value holds (a scheme,
// a path, a query, user names) cannot change where the link goes.
QUrl linkUrl(const WebLink& link) {
    const QSettings settings = programSettings();
    QUrl url;
    url.setScheme("https");
    url.setHost(settings.value(link.settingsKey, link.defaultHost).toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        url.setHost(link.defaultHost);
    url.setPath(link.path);
    return url;
}

void launch(const WebLink& link) {
    logInfo(MainWindow::tr("Launching web browser..."));
    if (!QDesktopServices::openUrl(linkUrl(link)))
        logWarning(MainWindow::tr("Failed to open browser..."));
}

} // namespace

void MainWindow::buildExamplesMenu(QMenu* examplesMenu) {
    QDir examples(examplesFolder());
    examples.setNameFilters({"*.vn"});
    if (!examples.exists()) {
        QAction* missing =
            examplesMenu->addAction(tr("Unable to locate: ") + examples.absolutePath());
        missing->setEnabled(false);
        return;
    }

    const QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;
    QStack<QString> pending;
    QHash<QString, QMenu*> menus;
    // A folder link back up the tree would otherwise be walked for ever.
    QSet<QString> visited;
    pending.push(examples.absolutePath());
    while (!pending.isEmpty()) {
        const QString path = pending.pop();
        if (visited.contains(QFileInfo(path).canonicalFilePath()))
            continue;
        visited.insert(QFileInfo(path).canonicalFilePath());
        QMenu* menu = menus.value(path, examplesMenu);

        QDir folder(path);
        for (const QFileInfo& sub :
             folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, byName)) {
            // Owned by its parent menu, so it lives as long as the window.
            auto* subMenu = new QMenu(sub.fileName(), menu);
            menus.insert(sub.absoluteFilePath(), subMenu);
            menu->addMenu(subMenu);
            subMenu->setIcon(QIcon(":/images/folder.png"));
            pending.push(sub.absoluteFilePath());
        }

        folder.setNameFilters({"*.vn"});
        for (const QFileInfo& script : folder.entryInfoList(QDir::Files, byName)) {
            logInfo(tr("Found item:") + script.fileName());
            auto* action = new QAction(script.fileName(), this);
            action->setIcon(QIcon(":/images/mail_new.png"));
            action->setData(script.absoluteFilePath());
            connect(action, &QAction::triggered, this, &MainWindow::openFile);
            menu->addAction(action);
        }
    }
}

void MainWindow::openFile() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        logWarning(tr("No data!"));
        return;
    }
    openExampleCopy(action->data().toString());
}

void MainWindow::about() {
    const QString misc = miscFolder();
    QFile file(misc + QDir::separator() + "about.html");
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        logWarning(tr("Could not open about.html..."));
        return;
    }
    QTextStream in(&file);
    QString text = in.readAll();
    text.replace("$VERSION$", version.longText());

    QMessageBox box(this);
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    box.setWindowTitle(tr("About Tesserin"));
    box.setIconPixmap(QPixmap(misc + QDir::separator() + "icon.jpg"));
    // A message box sizes itself to its text; a spacer across the grid holds the width.
    box.setMinimumWidth(800);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(800, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    dialogs->exec(box);
}

void MainWindow::showReference() {
    if (!referenceBrowser) {
        const QString page = QDir(miscFolder()).absoluteFilePath("reference.html");
        if (!QFile::exists(page)) {
            logWarning(tr("Could not open reference.html..."));
            return;
        }
        // A window of its own beside the editor, closed with the main window.
        auto* browser = new QTextBrowser(this);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName("referenceBrowser");
        browser->setWindowTitle(tr("Vornic Reference"));
        browser->setOpenExternalLinks(true);
        browser->resize(760, 820);
        browser->setSource(QUrl::fromLocalFile(page));
        referenceBrowser = browser;
    }
    referenceBrowser->show();
    referenceBrowser->raise();
    referenceBrowser->activateWindow();
}

QAction* MainWindow::buildReferenceDock() {
    auto* dock = new ReferenceDock(QDir(miscFolder()).absoluteFilePath("reference.html"), this);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();
    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName("actionReferencePane");
    toggle->setText(tr("&Reference Pane"));
    toggle->setShortcut(QKeySequence(tr("Shift+F1")));
    toggle->setStatusTip(tr("Show the Vornic reference beside the editor, with a search field"));
    // Its shortcut works in full screen too.
    addAction(toggle);
    return toggle;
}

void MainWindow::launchSfHome() {
    launch(projectHome);
}

void MainWindow::launchReferenceHome() {
    launch(referencePage);
}

void MainWindow::launchGallery() {
    launch(galleryPage);
}

} // namespace Tesserin::Gui
