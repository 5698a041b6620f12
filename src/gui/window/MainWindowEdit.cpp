// The Edit menu's Cut, Copy and Paste: they act on the current editor, and Cut and Copy are
// enabled only while it has a selection.

#include "MainWindow.h"

#include <QAction>
#include <QStackedWidget>
#include <QTextEdit>

namespace Tesserin::Gui {

namespace {

// Marks an editor whose selection signal already reaches the window.
const char* const editActionsConnected = "tesserinEditActionsConnected";

} // namespace

void MainWindow::buildEditActions() {
    connect(actionCut, &QAction::triggered, this, [this] {
        if (QTextEdit* editor = currentEditor())
            editor->cut();
    });
    connect(actionCopy, &QAction::triggered, this, [this] {
        if (QTextEdit* editor = currentEditor())
            editor->copy();
    });
    connect(actionPaste, &QAction::triggered, this, [this] {
        if (requireOpenTab())
            currentEditor()->paste();
    });
    // Every new editor becomes the current page as its tab opens, so this sees them all.
    connect(editorStack, &QStackedWidget::currentChanged, this, [this] {
        QTextEdit* editor = currentEditor();
        if (editor && !editor->property(editActionsConnected).toBool()) {
            connect(editor, &QTextEdit::copyAvailable, this, &MainWindow::updateEditActions);
            editor->setProperty(editActionsConnected, true);
        }
        updateEditActions();
    });
}

void MainWindow::updateEditActions() {
    const QTextEdit* editor = currentEditor();
    const bool selection = editor && editor->textCursor().hasSelection();
    actionCut->setEnabled(selection);
    actionCopy->setEnabled(selection);
}

} // namespace Tesserin::Gui
