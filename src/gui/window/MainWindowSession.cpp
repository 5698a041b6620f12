// The window's recovery file and session restore: unsaved tabs are kept on disk every few
// seconds and offered back after a crash; the open tabs come back at the next start.

#include "MainWindow.h"

#include "RecoveryStore.h"
#include "SessionStore.h"
#include "WindowDialogs.h"
#include "base/logging/Logging.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

namespace {

constexpr int recoveryIntervalMilliseconds = 3000;

} // namespace

void MainWindow::buildRecovery() {
    recovery = std::make_unique<RecoveryStore>();
    auto* timer = new QTimer(this);
    timer->setObjectName("recoveryTimer");
    timer->setInterval(recoveryIntervalMilliseconds);
    connect(timer, &QTimer::timeout, this, &MainWindow::keepRecovery);
    timer->start();
}

Session MainWindow::currentSession() const {
    Session session;
    session.current = scriptTabBar->currentIndex();
    for (const ScriptTab& tab : tabs) {
        SessionTab entry{tab.name, tab.hasFile, std::nullopt};
        if (holdsUnsavedWork(tab))
            entry.unsavedText = tab.editor->toPlainText();
        session.tabs.append(entry);
    }
    return session;
}

void MainWindow::connectReopenTabsAction() {
    actionReopenTabs->setCheckable(true);
    actionReopenTabs->setChecked(SessionSettings::restoresTabs());
    connect(actionReopenTabs, &QAction::toggled, this,
            [](bool on) { SessionSettings::setRestoresTabs(on); });
}

void MainWindow::keepRecovery() {
    // After a failed write it is tried again every time, not only after the next edit.
    if (!recovery || (keptChanges == sessionChanges && !recoveryWarned))
        return;
    QString error;
    const bool kept = recovery->keep(currentSession(), error);
    if (kept)
        keptChanges = sessionChanges;
    // Said once, not every few seconds; said again after it worked in between.
    if (!kept && !recoveryWarned)
        logWarning(tr("Cannot write the recovery file %1: %2. Unsaved changes are not kept "
                      "on disk.")
                       .arg(recovery->fileName(), error));
    recoveryWarned = !kept;
}

void MainWindow::endSession() {
    if (SessionSettings::restoresTabs())
        SessionSettings::storeSession(currentSession());
    if (recovery)
        recovery->remove();
}

void MainWindow::restoreSession(const std::function<void()>& beforeAsking) {
    // The start tab gives way to restored tabs while it is untouched.
    const QTextEdit* startTab =
        tabs.size() == 1 && !holdsUnsavedWork(tabs[0]) ? tabs[0].editor : nullptr;

    QStringList unreadable;
    std::vector<LeftRecovery> left = RecoveryStore::claimLeftFiles(unreadable);
    for (const QString& path : unreadable)
        logWarning(tr("The recovery file %1 cannot be read; it is kept as it is.").arg(path));
    QSet<const QTextEdit*> restored;
    bool fromRecovery = false;
    if (!left.empty()) {
        if (beforeAsking)
            beforeAsking();
        const QMessageBox::StandardButton answer = offerRecovery(left);
        if (answer != QMessageBox::Yes && answer != QMessageBox::Discard)
            return; // Asked again at the next start; the files stay.
        for (const LeftRecovery& recovered : left)
            restored += restoreTabs(recovered.session, answer == QMessageBox::Yes);
        fromRecovery = true;
    }
    if (!fromRecovery && SessionSettings::restoresTabs())
        restored = restoreTabs(SessionSettings::lastSession(), false);

    if (!restored.isEmpty() && startTab && !restored.contains(startTab) &&
        tabs[0].editor == startTab && !holdsUnsavedWork(tabs[0]))
        removeTab(0);
    // Whatever was restored is in this window's file before the files it came from go; if
    // it cannot be written there, they stay for the next start.
    keepRecovery();
    if (keptChanges == sessionChanges)
        for (LeftRecovery& recovered : left)
            RecoveryStore::release(recovered);
}

QMessageBox::StandardButton MainWindow::offerRecovery(const std::vector<LeftRecovery>& left) {
    QStringList names;
    for (const LeftRecovery& recovered : left)
        for (const SessionTab& tab : recovered.session.tabs)
            if (tab.unsavedText)
                names << displayName(tab.name);
    QMessageBox box(QMessageBox::Question, tr("Recover unsaved scripts"),
                    tr("Tesserin did not close normally. Restore the unsaved scripts?"),
                    QMessageBox::Yes | QMessageBox::Discard, this);
    box.button(QMessageBox::Yes)->setText(tr("Restore"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setInformativeText(tr("Unsaved: %1").arg(names.join(", ")));
    return dialogs->exec(box);
}

QSet<const QTextEdit*> MainWindow::restoreTabs(const Session& session, bool withUnsavedText) {
    QSet<const QTextEdit*> restored;
    const QTextEdit* shown = nullptr;
    for (int entry = 0; entry < session.tabs.size(); ++entry) {
        const SessionTab& saved = session.tabs[entry];
        if (saved.unsavedText && withUnsavedText)
            restoreUnsavedTab(saved);
        else if (saved.hasFile && QFileInfo::exists(saved.name))
            openScript(saved.name);
        else
            continue;
        const QTextEdit* editor = currentEditor();
        restored.insert(editor);
        if (entry == session.current)
            shown = editor;
    }
    for (int index = 0; index < tabs.size(); ++index)
        if (shown && tabs[index].editor == shown)
            scriptTabBar->setCurrentIndex(index);
    return restored;
}

void MainWindow::restoreUnsavedTab(const SessionTab& saved) {
    const int open = saved.hasFile ? tabOfFile(saved.name) : -1;
    if (open >= 0)
        scriptTabBar->setCurrentIndex(open);
    else
        openTab(saved.hasFile ? saved.name : QString());
    ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    // One edit, so that Undo brings the file's text back.
    QTextCursor all(tab.editor->document());
    all.select(QTextCursor::Document);
    all.insertText(*saved.unsavedText);
    // A tab whose file is gone keeps its name: Save asks where to put it.
    if (saved.hasFile)
        tab.name = saved.name;
    tab.modified = true;
    tab.openingDigest.clear();
    refreshTabTitle(scriptTabBar->currentIndex());
}

} // namespace Tesserin::Gui
