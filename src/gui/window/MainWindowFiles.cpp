// The window's watch on its scripts' files (changes made by other programs), the list of
// recently used files, and scripts dropped on the window.

#include "MainWindow.h"

#include "WindowDialogs.h"
#include "base/logging/Logging.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/settings/ProgramSettings.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

namespace {

// Keeps open tabs in step with their files on disk, remembers recently used paths and takes
// dropped scripts. A watcher signal only records the path in changedOnDisk; checkChangedFiles
// later empties that set and sends each path to fileMissing, or its new text to fileChanged for
// the tabs that show it. A tab's diskDigest decides whether there is news, and its modified flag
// whether the user is asked before reloadTab replaces the text. The recent list lives in the
// settings alone, and its menu is rebuilt from there after each change.
const char* const recentFilesKey = "recentFiles";
const int recentFilesKept = 10;
// Other programs often save by writing a new file and renaming it over the old one: look
// again a moment after the first signal, when the file is whole (or really gone).
const int settleMilliseconds = 150;

} // namespace

// Hashes the text, not the file's raw bytes, so two digests can be compared wherever the texts
// came from.
QByteArray MainWindow::textDigest(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

void MainWindow::buildFileWatch() {
    fileWatcher = new QFileSystemWatcher(this);
    connect(fileWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // Signals for one path collapse into one entry. With signals at 0 and 40 ms, the timer at
        // 150 ms takes the whole set and the one at 190 ms finds it empty and returns.
        changedOnDisk.insert(path);
        QTimer::singleShot(settleMilliseconds, this, &MainWindow::checkChangedFiles);
    });
}

void MainWindow::watchFile(const QString& path) {
    if (!fileWatcher || path.isEmpty())
        return;
    // Forgotten here, so that a file which comes back and vanishes again is reported again.
    reportedMissing.remove(path);
    if (!fileWatcher->files().contains(path))
        fileWatcher->addPath(path);
}

void MainWindow::unwatchFileUnlessOpen(const QString& path) {
    if (!fileWatcher || path.isEmpty())
        return;
    // The caller has to close or rename its own tab first: any tab still listed under this path
    // keeps the watch.
    for (const ScriptTab& tab : tabs)
        if (tab.hasFile && tab.name == path)
            return;
    fileWatcher->removePath(path);
    reportedMissing.remove(path);
}

void MainWindow::checkChangedFiles() {
    if (changedOnDisk.isEmpty())
        return;
    // One question at a time, and none while a build lets events through.
    if (askingAboutDisk || buildRunning()) {
        // The paths stay in changedOnDisk, so nothing is lost: the check repeats every 150 ms
        // until the question or the build has ended.
        QTimer::singleShot(settleMilliseconds, this, &MainWindow::checkChangedFiles);
        return;
    }
    const QScopedValueRollback<bool> asking(askingAboutDisk, true);
    // Emptied before the loop, because the message box runs an event loop: signals arriving
    // meanwhile fill the new set and leave the one being walked alone.
    const QSet<QString> paths = std::exchange(changedOnDisk, {});
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) {
            fileMissing(path);
            continue;
        }
        // A file replaced by renaming is no longer watched.
        watchFile(path);
        QString text;
        QString error;
        if (!readScriptFile(path, text, error))
            continue;
        // One file may be open in several tabs; each is judged by its own digest and modified
        // flag.
        for (int index = 0; index < tabs.size(); ++index)
            if (tabs[index].hasFile && tabs[index].name == path)
                fileChanged(index, text);
    }
}

void MainWindow::fileChanged(int index, const QString& text) {
    const QByteArray digest = textDigest(text);
    // A file touched or rewritten with the same text ends here, without a question even for a
    // modified tab.
    if (digest == tabs[index].diskDigest)
        return;
    const QString path = tabs[index].name;
    if (tabs[index].modified) {
        QMessageBox box(QMessageBox::Question, tr("File changed on disk"),
                        tr("The file %1 has changed on disk.\nReload it and lose the changes "
                           "made in its tab?")
                            .arg(path),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (dialogs->exec(box) != QMessageBox::Yes) {
            // The tab's text stays the one to save; ask again only on a further change.
            tabs[index].diskDigest = digest;
            return;
        }
    }
    reloadTab(index, text);
    logInfo(tr("Reloaded %1: the file has changed on disk.").arg(path));
}

void MainWindow::reloadTab(int index, const QString& text) {
    QTextEdit* editor = tabs[index].editor;
    if (errorMarkEditor == editor)
        clearErrorMark();
    // Read before the text is replaced, since that edit moves the editor's cursor.
    const int position = editor->textCursor().position();
    {
        const QScopedValueRollback<bool> reloading(reloadingTab, true);
        // One edit, so that Undo brings the tab's earlier text back.
        QTextCursor all(editor->document());
        all.select(QTextCursor::Document);
        all.insertText(text);
    }
    QTextCursor cursor(editor->document());
    // The count includes the final paragraph separator, so the last valid position is one less.
    // With the new text "ab" the count is 3 and an old position of 10 becomes 2; an empty document
    // gives 0.
    cursor.setPosition(std::clamp(position, 0, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
    // Cleared after the insertion, so that the edit itself cannot leave the tab marked as
    // modified.
    tabs[index].modified = false;
    tabs[index].diskDigest = textDigest(text);
    refreshTabTitle(index);
}

// Warns once for each disappearance; watchFile and unwatchFileUnlessOpen clear the record.
void MainWindow::fileMissing(const QString& path) {
    if (reportedMissing.contains(path))
        return;
    bool open = false;
    for (int index = 0; index < tabs.size(); ++index) {
        if (tabs[index].hasFile && tabs[index].name == path) {
            open = true;
            // Its text is now only in the tab: closing asks first.
            tabs[index].modified = true;
            refreshTabTitle(index);
        }
    }
    if (!open)
        return;
    reportedMissing.insert(path);
    logWarning(tr("The file %1 was deleted or moved; its tab still holds the text.").arg(path));
}

void MainWindow::refreshTabTitle(int index) {
    ++sessionChanges;
    if (index == scriptTabBar->currentIndex())
        tabChanged(index);
    else
        scriptTabBar->setTabText(index, tabTitle(tabs[index]));
}

void MainWindow::buildRecentFilesMenu() {
    menuRecentFiles = new QMenu(tr("Recent &Files"), this);
    menuRecentFiles->setObjectName("menuRecentFiles");
    // Each entry's tooltip is its whole path.
    menuRecentFiles->setToolTipsVisible(true);
    connect(menuRecentFiles, &QMenu::aboutToShow, this, &MainWindow::updateRecentFilesMenu);
    updateRecentFilesMenu();
}

QStringList MainWindow::recentFiles() const {
    return programSettings().value(recentFilesKey).toStringList();
}

void MainWindow::addRecentFile(const QString& path) {
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > recentFilesKept)
        files.removeLast();
    programSettings().setValue(recentFilesKey, files);
    updateRecentFilesMenu();
}

void MainWindow::updateRecentFilesMenu() {
    menuRecentFiles->clear();
    const QStringList files = recentFiles();
    QStringList names;
    for (const QString& path : files)
        names << QFileInfo(path).fileName();
    for (const QString& path : files) {
        const QFileInfo file(path);
        // Files of the same name are told apart by their folders.
        const QString text =
            names.count(file.fileName()) > 1
                ? tr("%1 (%2)").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()))
                : file.fileName();
        QAction* entry = menuRecentFiles->addAction(text);
        entry->setData(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        // Opening rebuilds this menu: not while one of its entries is still signalling.
        connect(entry, &QAction::triggered, this, [this, path] {
            QTimer::singleShot(0, this, [this, path] { openRecentFile(path); });
        });
    }
    menuRecentFiles->setEnabled(!files.isEmpty());
}

void MainWindow::openRecentFile(const QString& path) {
    if (QFileInfo::exists(path)) {
        openScript(path);
        return;
    }
    logWarning(tr("File not found: %1").arg(path));
    QStringList files = recentFiles();
    files.removeAll(path);
    programSettings().setValue(recentFilesKey, files);
    updateRecentFilesMenu();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Unless the drag is accepted on entry, Qt sends the window no move or drop for it.
    if (!ScriptEditor::droppedScripts(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!ScriptEditor::droppedScripts(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList scripts = ScriptEditor::droppedScripts(event->mimeData());
    if (scripts.isEmpty())
        return;
    event->acceptProposedAction();
    openScripts(scripts);
}

} // namespace Tesserin::Gui
