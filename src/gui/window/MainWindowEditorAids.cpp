// The Edit menu's editing aids: Undo, Redo and Select All on the current editor, find and
// replace through the find bar, go to line, comment toggle, zoom and the preferences.

#include "MainWindow.h"

#include "PreferencesDialog.h"
#include "gui/editor/CommentToggle.h"
#include "gui/editor/FindBar.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/settings/ProgramSettings.h"
#include "gui/view/EngineWidget.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTextBlock>

namespace Tesserin::Gui {

namespace {

// Marks an editor whose history signals already reach the window.
const char* const historyConnected = "tesserinHistoryConnected";

} // namespace

// Wires each action once to whichever editor is current when it is triggered, so switching tabs
// needs no rewiring. Undo and Redo also follow the current document's history: the page-change
// handler reads that state on a switch, and the editor's own signals keep it up to date
// afterwards. The stack and the actions must exist before this runs, and a second call would
// connect everything twice.
void MainWindow::buildEditorAids() {
    actionRedo->setShortcuts({QKeySequence(tr("Ctrl+Shift+Z")), QKeySequence(tr("Ctrl+Y"))});
    // "Ctrl++" is typed with Shift on most keyboards; "Ctrl+=" is the same key without it.
    actionZoomIn->setShortcuts({QKeySequence(tr("Ctrl++")), QKeySequence(tr("Ctrl+="))});
    const auto onEditor = [this](QAction* action, auto&& command) {
        connect(action, &QAction::triggered, this, [this, command] {
            if (requireOpenTab())
                command(currentEditor());
        });
    };
    onEditor(actionUndo, [](QTextEdit* editor) { editor->undo(); });
    onEditor(actionRedo, [](QTextEdit* editor) { editor->redo(); });
    onEditor(actionSelectAll, [](QTextEdit* editor) { editor->selectAll(); });
    onEditor(actionFind, [this](QTextEdit*) { findBar->open(false); });
    onEditor(actionReplace, [this](QTextEdit*) { findBar->open(true); });
    // With nothing to find yet, F3 asks what to find.
    onEditor(actionFindNext, [this](QTextEdit*) {
        // The search runs first. The bar opens only if it fails with an empty field; a failed
        // search for real text does not reopen it.
        if (!findBar->findNext() && findBar->findField()->text().isEmpty())
            findBar->open(false);
    });
    onEditor(actionFindPrevious, [this](QTextEdit*) {
        if (!findBar->findPrevious() && findBar->findField()->text().isEmpty())
            findBar->open(false);
    });
    connect(actionGoToLine, &QAction::triggered, this, &MainWindow::goToLine);
    connect(actionToggleComment, &QAction::triggered, this, &MainWindow::toggleComment);
    connect(actionZoomIn, &QAction::triggered, this, [this] { zoomEditors(1); });
    connect(actionZoomOut, &QAction::triggered, this, [this] { zoomEditors(-1); });
    connect(actionZoomReset, &QAction::triggered, this, [this] {
        editorSettings.zoom = 0;
        applyEditorSettings();
    });
    connect(actionPreferences, &QAction::triggered, this, &MainWindow::showPreferences);

    // Every new editor becomes the current page as its tab opens, so this sees them all.
    connect(editorStack, &QStackedWidget::currentChanged, this, [this] {
        QTextEdit* editor = currentEditor();
        findBar->setEditor(editor);
        // The availability signals report only changes, so a newly shown tab's state has to be
        // read from its document. With no editor left, both actions go off.
        actionUndo->setEnabled(editor && editor->document()->isUndoAvailable());
        actionRedo->setEnabled(editor && editor->document()->isRedoAvailable());
        // Coming back to a tab lands here again. Without the mark, a second connection would make
        // one zoom request of 1 step count as 2.
        if (!editor || editor->property(historyConnected).toBool())
            return;
        editor->setProperty(historyConnected, true);
        connect(editor, &QTextEdit::undoAvailable, this, [this, editor](bool available) {
            // An editor in the background can signal too, for instance when its file is reloaded
            // from disk; that must not change the actions of the tab on show.
            if (editor == currentEditor())
                actionUndo->setEnabled(available);
        });
        connect(editor, &QTextEdit::redoAvailable, this, [this, editor](bool available) {
            if (editor == currentEditor())
                actionRedo->setEnabled(available);
        });
        if (auto* script = qobject_cast<ScriptEditor*>(editor))
            connect(script, &ScriptEditor::zoomRequested, this, &MainWindow::zoomEditors);
    });
}

// Lines are text blocks, so a wrapped line counts once. The dialog counts from 1 and the document
// from 0: a cursor in block 0 is offered as 1, and entering 12 goes to block 11.
void MainWindow::goToLine() {
    if (!requireOpenTab())
        return;
    QTextEdit* editor = currentEditor();
    const int lines = editor->document()->blockCount();
    QInputDialog dialog(this);
    dialog.setObjectName("goToLineDialog");
    dialog.setWindowTitle(tr("Go to Line"));
    dialog.setLabelText(tr("Line (1 - %1):").arg(lines));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, lines);
    dialog.setIntValue(editor->textCursor().blockNumber() + 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QTextBlock block = editor->document()->findBlockByNumber(dialog.intValue() - 1);
    // Events still run while the dialog is open, so a reload from disk may have left the document
    // shorter than the range offered.
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus();
}

void MainWindow::toggleComment() {
    if (!requireOpenTab())
        return;
    QTextEdit* editor = currentEditor();
    // This is a copy: edits made through it reach the document, but the editor's own cursor moves
    // only when it is set back.
    QTextCursor cursor = editor->textCursor();
    toggleLineComments(cursor);
    editor->setTextCursor(cursor);
}

// Positive steps enlarge and negative ones shrink. The zoom belongs to the shared settings, so a
// request from one editor changes every script tab.
void MainWindow::zoomEditors(int steps) {
    editorSettings.zoomBy(steps);
    applyEditorSettings();
}

// Zooming and the preferences both end here, after changing editorSettings. The rehighlighting
// flag covers the whole loop and gets its earlier value back on return.
void MainWindow::applyEditorSettings() {
    editorSettings.store();
    // New colours highlight the text again, which its document reports as a change.
    const QScopedValueRollback<bool> colouring(rehighlighting, true);
    for (const ScriptTab& tab : tabs)
        if (auto* editor = qobject_cast<ScriptEditor*>(tab.editor))
            editor->applySettings(editorSettings);
}

void MainWindow::showPreferences() {
    QSettings settings = programSettings();
    PreferencesDialog dialog(editorSettings, EngineWidget::samplesSetting(), this);
    // Runs for each applied signal and once more on acceptance. Nothing is rolled back, so
    // cancelling keeps what was already applied. It holds references to settings and dialog, which
    // both outlive the exec call.
    const auto apply = [&] {
        editorSettings = dialog.editorSettings();
        applyEditorSettings();
        settings.setValue(EngineWidget::samplesKey, dialog.samples());
    };
    connect(&dialog, &PreferencesDialog::applied, this, apply);
    if (dialog.exec() == QDialog::Accepted)
        apply();
}

} // namespace Tesserin::Gui
