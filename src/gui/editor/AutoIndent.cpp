#include "AutoIndent.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace Tesserin::Gui {

namespace {

QString leadingSpace(const QString& line) {
    int width = 0;
    while (width < line.size() && (line.at(width) == u' ' || line.at(width) == u'\t'))
        ++width;
    return line.left(width);
}

// One step in the style of the line: a tab where its indentation has tabs, else spaces.
QString stepFor(const QString& indent, int step) {
    return indent.contains(u'\t') ? QStringLiteral("\t") : QString(step, u' ');
}

bool newLine(QTextEdit* editor, int step) {
    QTextCursor cursor = editor->textCursor();
    // What is around the cursor once a selection has gone.
    QTextCursor start(cursor);
    start.setPosition(cursor.selectionStart());
    const QString line = start.block().text();
    const QString before = line.left(start.positionInBlock());
    const QString after =
        cursor.block().text().mid(cursor.selectionEnd() - cursor.block().position());
    const QString indent = leadingSpace(before);
    const bool opens = before.trimmed().endsWith(u'{');
    if (indent.isEmpty() && !opens)
        return false;
    const QString inner = opens ? indent + stepFor(indent, step) : indent;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(QStringLiteral("\n") + inner);
    // Between a pair of braces the closing one goes to a line of its own, back at the
    // opening line's indentation.
    if (opens && after.trimmed().startsWith(u'}')) {
        const int inside = cursor.position();
        cursor.insertText(QStringLiteral("\n") + indent);
        cursor.setPosition(inside);
    }
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    return true;
}

bool closingBrace(QTextEdit* editor, int step) {
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection())
        return false;
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    if (before.isEmpty() || leadingSpace(before) != before)
        return false;
    // Take away one step: a tab, or up to `step` spaces.
    int remove = 1;
    if (before.back() == u' ') {
        remove = 0;
        while (remove < step && remove < before.size() &&
               before.at(before.size() - 1 - remove) == u' ')
            ++remove;
    }
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, remove);
    cursor.insertText(QStringLiteral("}"));
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    return true;
}

} // namespace

bool indentOnKey(QTextEdit* editor, const QKeyEvent* event, int step) {
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain)
        return newLine(editor, step);
    if (event->text() == QStringLiteral("}"))
        return closingBrace(editor, step);
    return false;
}

} // namespace Tesserin::Gui
