// The window's script tabs and file commands.

#include "MainWindow.h"

#include "WindowDialogs.h"
#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/editor/VornicHighlighter.h"
#include "gui/gallery/SeedGallery.h"
#include "gui/settings/ProgramSettings.h"
#include "gui/view/EngineWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

// Keeps the open scripts in three places that must agree: the tabs list, the tab bar and the stack
// of editors. An entry in tabs is found by the tab bar's index, so both must have the same order,
// while the stack is addressed by editor pointer. Opening and removing a tab change tabs before
// the bar, because the bar's signals lead back to code that looks in tabs. Saving works on the
// current tab and goes through save or saveAs to writeTab and writeTextFile. Digests of the text
// decide whether a tab marked as modified really holds work to lose.
QTextEdit* MainWindow::currentEditor() const {
    return qobject_cast<QTextEdit*>(editorStack->currentWidget());
}

// The tab bar's index is -1 when it has no tabs. Commands for the current tab call this first, and
// a refusal is logged here, so callers simply return.
bool MainWindow::requireOpenTab() const {
    if (scriptTabBar->currentIndex() < 0 || scriptTabBar->currentIndex() >= tabs.size()) {
        logWarning(tr("No open tab"));
        return false;
    }
    return true;
}

QString MainWindow::displayName(const QString& path) const {
    return QFileInfo(path).fileName();
}

QString MainWindow::tabTitle(const ScriptTab& tab) const {
    // One substitution pass: a "%2" in a file name is text, not a placeholder.
    return tr("%1%3").arg(displayName(tab.name), tab.modified ? "*" : "");
}

// On success only text is set, on failure only error. Text mode turns "\r\n" into "\n" while
// reading, which matches the line ends the editor gives back.
bool MainWindow::readScriptFile(const QString& path, QString& text, QString& error) {
    QFile file(path);
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        error = file.errorString();
        return false;
    }
    QTextStream in(&file);
    text = in.readAll();
    return true;
}

void MainWindow::openTab(const QString& path) {
    auto* editor = new ScriptEditor();
    connect(editor, &ScriptEditor::scriptsDropped, this, &MainWindow::openScripts);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &MainWindow::cursorPositionChanged);
    editor->setLineWrapMode(QTextEdit::NoWrap);
    // Before any text, so that every text below is highlighted.
    new VornicHighlighter(editor);
    editor->applySettings(editorSettings);
    editor->setPlainText(tr("// Write Vornic code here...\r\n"));

    // Stays false for a new tab and for a file that could not be read, so neither is given a file
    // name to save to or a watch on the disk.
    bool loaded = false;
    QString text;
    if (!path.isEmpty()) {
        logInfo(tr("Loading file: %1").arg(path));
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loaded = readScriptFile(path, text, error);
        if (loaded)
            editor->setPlainText(text);
        QApplication::restoreOverrideCursor();
        if (loaded)
            statusBar()->showMessage(tr("Loaded file: %1").arg(path), 2000);
        else
            editor->setPlainText(tr("Cannot read file %1:\n%2.").arg(path, error));
    }

    const QString name = path.isEmpty() ? unusedTabName("Unnamed") : path;

    editorStack->addWidget(editor);
    // The entry and its editor are in place before addTab: a QTabBar emits currentChanged when it
    // gets its first tab, and refreshSavedViews then looks the index up in tabs.
    tabs.append(ScriptTab(name, editor, !loaded, loaded));
    if (path.isEmpty())
        tabs.last().openingDigest = textDigest(editor->toPlainText());
    if (loaded) {
        tabs.last().diskDigest = textDigest(text);
        watchFile(path);
    }
    const int index = scriptTabBar->addTab(tabTitle(tabs.last()));
    scriptTabBar->setCurrentIndex(index);
    // Loading and the initial text came before this and do not mark the tab.
    connect(editor->document(), &QTextDocument::contentsChanged, this,
            &MainWindow::documentWasModified);
}

// Tries the base name, then counts up until no tab shows the name. With "Tree.vn" and "Tree 1.vn"
// open, base "Tree.vn" gives "Tree 2.vn". Names are compared as displayed, without folders, so a
// file open from another folder also makes its name taken.
QString MainWindow::unusedTabName(const QString& base) const {
    const auto taken = [this](const QString& name) {
        return std::any_of(tabs.begin(), tabs.end(),
                           [&](const ScriptTab& tab) { return displayName(tab.name) == name; });
    };
    // "Unnamed", "Unnamed 1", ...; an example's copy "Tree.vn", "Tree 1.vn", ...
    const QFileInfo parts(base);
    // The suffix is what follows the last dot: "a.b.vn" splits into "a.b" and ".vn", and its first
    // copy is "a.b 1.vn". A base without a suffix is counted at its end.
    const QString suffix = parts.suffix().isEmpty() ? QString() : "." + parts.suffix();
    const QString stem = parts.suffix().isEmpty() ? base : parts.completeBaseName();
    QString name = base;
    for (int counter = 1; taken(name); ++counter)
        name = QStringLiteral("%1 %2%3").arg(stem).arg(counter).arg(suffix);
    return name;
}

// Reads the file before opening a tab, so a failed read leaves the tabs as they were. The new tab
// gets the example's text and name but no file: the first save asks where to write, and the
// example is not overwritten by accident.
void MainWindow::openExampleCopy(const QString& path) {
    QString text;
    QString error;
    if (!readScriptFile(path, text, error)) {
        logWarning(tr("Cannot read file %1:\n%2.").arg(path, error));
        return;
    }
    openTab(QString());
    ScriptTab& tab = tabs.last();
    // openTab has already connected the document, so setting this text runs documentWasModified
    // and marks the tab. The mark is therefore cleared after this line, not before.
    tab.editor->setPlainText(text);
    tab.name = unusedTabName(QFileInfo(path).fileName());
    // Untouched, the copy shows no change and closes without a question.
    tab.modified = false;
    tab.openingDigest = textDigest(text);
    refreshTabTitle(int(tabs.size()) - 1);
}

QString MainWindow::lastFolder() {
    return programSettings().value("files/lastFolder").toString();
}

// Takes the path of a file and stores its folder: "/work/Tree.vn" is kept as "/work".
void MainWindow::rememberFolder(const QString& path) {
    programSettings().setValue("files/lastFolder", QFileInfo(path).absolutePath());
}

// Brings title, editor and 3D view in line with the tab at index. It also serves as a refresh when
// the tab stays the same but its name or mark changed, as after an edit or a save. The index is -1
// once the last tab is gone.
void MainWindow::tabChanged(int index) {
    ++sessionChanges;
    if (index < 0 || index >= tabs.size())
        return;
    const ScriptTab& tab = tabs[index];
    const QString title = tabTitle(tab);
    setWindowTitle(tr("%1 - %2").arg(title, tr("Tesserin")));
    editorStack->setCurrentWidget(tab.editor);
    scriptTabBar->setTabText(scriptTabBar->currentIndex(), title);
    showTabScene(tab);
}

// A tab not yet built has no view settings of its own to follow, so it gets the view's initial
// background instead of keeping that of the tab shown before.
void MainWindow::showTabScene(const ScriptTab& tab) {
    view->showScene(tab.scene);
    view->setBackgroundColor(tab.built
                                 ? Scene::backgroundColour(tab.scene->viewSettings().background)
                                 : EngineWidget::initialBackgroundColor());
    view->requestRedraw();
}

// The pointer leads into the tabs list, so do not keep it while tabs are added or removed.
ScriptTab* MainWindow::tabOf(const QTextEdit* editor) {
    for (ScriptTab& tab : tabs)
        if (tab.editor == editor)
            return &tab;
    return nullptr;
}

void MainWindow::documentWasModified() {
    ++sessionChanges;
    // A document also reports changed contents when only its highlighting changes or when its text
    // is read again from disk. Neither is an edit, so neither marks the tab nor starts a live
    // build.
    if (rehighlighting || reloadingTab)
        return;
    const int index = scriptTabBar->currentIndex();
    if (index < 0 || index >= tabs.size())
        return;
    tabs[index].modified = true;
    tabChanged(index);
    scheduleLiveBuild();
}

void MainWindow::newFile() {
    openTab(QString());
}

void MainWindow::open() {
    const QString path =
        dialogs->openFileName(this, QString(), lastFolder(), tr("Vornic (*.vn);;All Files (*.*)"));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    openScript(path);
}

// Canonical paths resolve links and "..", so one file reached by two paths is found as the same
// tab. The canonical path of a missing file is empty; returning early keeps it from matching a tab
// whose own file has vanished.
int MainWindow::tabOfFile(const QString& path) const {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return -1;
    for (int index = 0; index < tabs.size(); ++index)
        if (tabs[index].hasFile && QFileInfo(tabs[index].name).canonicalFilePath() == wanted)
            return index;
    return -1;
}

// A file that is already open is brought to the front, not loaded twice, so two tabs do not
// compete to write it. A file that could not be read still gets a tab showing the error, but does
// not enter the recent files.
void MainWindow::openScript(const QString& path) {
    if (isPictureFile(path)) {
        openPicture(path);
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const int open = tabOfFile(absolute);
    if (open >= 0) {
        scriptTabBar->setCurrentIndex(open);
        return;
    }
    openTab(absolute);
    if (tabs.last().hasFile)
        addRecentFile(absolute);
}

void MainWindow::openScripts(const QStringList& paths) {
    for (const QString& path : paths)
        openScript(path);
}

bool MainWindow::save() {
    if (!requireOpenTab())
        return false;
    const ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    if (tab.hasFile)
        return writeTab(tab.name);
    return saveAs();
}

// Returns false for a cancelled dialog, a refused replacement or a failed write, and closeTab and
// saveAllUnsaved stop on it. A name without a suffix gets one: "Tree" is written as "Tree.vn",
// while "Tree.txt" is kept as given.
bool MainWindow::saveAs() {
    if (!requireOpenTab())
        return false;
    const ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    // A tab without a file is proposed in the folder last used, under its own name.
    const QString proposed =
        tab.hasFile || lastFolder().isEmpty() ? tab.name : QDir(lastFolder()).filePath(tab.name);
    const QString path =
        dialogs->saveFileName(this, tr("Save As"), proposed, tr("Vornic (*.vn);;All files (*)"));
    if (path.isEmpty())
        return false;
    rememberFolder(path);
    if (!QFileInfo(path).suffix().isEmpty())
        return writeTab(path);
    // A script without an extension is still a script. The dialog asked about replacing
    // the name it was given, not this one.
    const QString script = path + ".vn";
    // Writing back to the tab's own file needs no question; another existing file under the
    // completed name does.
    if (!(tab.hasFile && tab.name == script) && !mayReplace(script, tr("Save As")))
        return false;
    return writeTab(script);
}

bool MainWindow::mayReplace(const QString& path, const QString& caption) {
    if (!QFileInfo::exists(path))
        return true;
    QMessageBox box(QMessageBox::Warning, caption,
                    tr("%1 already exists.\nDo you want to replace it?").arg(path),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Pressing Enter without reading must not replace a file, so No is the default.
    box.setDefaultButton(QMessageBox::No);
    return dialogs->exec(box) == QMessageBox::Yes;
}

void MainWindow::allowDirectWriteIfNeeded(Base::Files::OutputFile& file) {
    // The safe write needs a temporary file beside the target. In a folder the user may not
    // write to, a file they may write to is still theirs to replace: write it in place.
    const QFileInfo target(file.fileName());
    if (target.exists() && target.isWritable() && !QFileInfo(target.absolutePath()).isWritable())
        file.setDirectWriteFallback(true);
}

bool MainWindow::writeTextFile(const QString& path, const QString& text) {
    // The old file stays as it is until the new text is complete on disk.
    Base::Files::OutputFile file(path);
    allowDirectWriteIfNeeded(file);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTextStream out(&file);
        out << text;
        // The stream holds text in its own buffer. Without the flush, its status would miss a late
        // write error and the commit could come before the last text. If the status is bad, commit
        // is not called.
        out.flush();
        written = out.status() == QTextStream::Ok && file.commit();
        QApplication::restoreOverrideCursor();
    }
    if (!written)
        warnUnwritable(path, file.errorString());
    return written;
}

void MainWindow::warnUnwritable(const QString& path, const QString& reason) {
    QMessageBox box(QMessageBox::Warning, tr("Tesserin"),
                    tr("Cannot write file %1:\n%2.").arg(path, reason), QMessageBox::Ok, this);
    dialogs->exec(box);
}

// The tab changes only after the write succeeded, so a failure leaves its name, mark and digest as
// they were.
bool MainWindow::writeTab(const QString& path) {
    if (!requireOpenTab())
        return false;
    if (!writeTextFile(path, currentEditor()->toPlainText()))
        return false;

    const int index = scriptTabBar->currentIndex();
    // Copied before the name is replaced below, since the old file's watch can be dropped only
    // when the tab no longer names it.
    const QString previous = tabs[index].hasFile ? tabs[index].name : QString();
    tabs[index].hasFile = true;
    tabs[index].modified = false;
    tabs[index].name = path;
    tabs[index].diskDigest = textDigest(currentEditor()->toPlainText());
    tabChanged(index);
    if (previous != path) {
        unwatchFileUnlessOpen(previous);
        watchFile(path);
    }
    addRecentFile(QFileInfo(path).absoluteFilePath());
    statusBar()->showMessage(tr("File saved"), 2000);
    return true;
}

// The mark alone is not enough: a new tab may carry it without having been typed in. Where an
// opening digest exists, the text is compared with it, so typing a letter and deleting it again
// leaves nothing to ask about. Without that digest the mark decides.
bool MainWindow::holdsUnsavedWork(const ScriptTab& tab) const {
    if (!tab.modified)
        return false;
    return tab.openingDigest.isEmpty() ||
           tab.openingDigest != textDigest(tab.editor->toPlainText());
}

QMessageBox::StandardButton MainWindow::askToSave(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Warning, tr("Unsaved changes"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setInformativeText(details);
    return dialogs->exec(box);
}

// save works on the current tab, so each tab is made current first, which also shows the user
// which script a dialog is about. The first cancel or failure ends the loop; tabs saved before it
// stay saved.
bool MainWindow::saveAllUnsaved() {
    for (int i = 0; i < tabs.size(); ++i) {
        if (!holdsUnsavedWork(tabs[i]))
            continue;
        scriptTabBar->setCurrentIndex(i);
        if (!save())
            return false;
    }
    return true;
}

void MainWindow::closeTab() {
    if (buildRunning())
        return;
    if (!requireOpenTab())
        return;
    const int index = scriptTabBar->currentIndex();
    if (holdsUnsavedWork(tabs[index])) {
        const QMessageBox::StandardButton answer =
            askToSave(tr("Close this tab without saving changes?"), QString());
        // Save may end in a cancelled name or a failed write: then the tab stays.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save()))
            return;
    }

    removeTab(index);
}

// Asks nothing, so unsaved work must be dealt with before the call. The file name is copied first
// because removeAt destroys the entry holding it.
void MainWindow::removeTab(int index) {
    ++sessionChanges;
    QTextEdit* editor = tabs[index].editor;
    const QString file = tabs[index].hasFile ? tabs[index].name : QString();
    tabs.removeAt(index);
    // Comes after removeAt, so that the closing tab no longer counts as one that has the file
    // open.
    unwatchFileUnlessOpen(file);
    scriptTabBar->removeTab(index);
    // The editor is deleted last, when neither tabs nor the stack refers to it any more.
    editorStack->removeWidget(editor);
    delete editor;
}

} // namespace Tesserin::Gui
