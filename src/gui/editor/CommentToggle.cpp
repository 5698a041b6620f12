/*
 * Works in two passes over the same blocks: the first measures the lines and decides between
 * marking and unmarking, the second edits them through a separate cursor in one edit block. The
 * passed cursor stays out of the editing and is set again at the end.
 */
#include "CommentToggle.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace Tesserin::Gui {

namespace {

int indentation(const QString& line) {
    int width = 0;
    while (width < line.size() && (line.at(width) == u' ' || line.at(width) == u'\t'))
        ++width;
    return width;
}

bool isBlank(const QString& line) {
    return indentation(line) == line.size();
}

} // namespace

void toggleLineComments(QTextCursor& cursor) {
    QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous();

    bool allCommented = true;
    bool anyText = false;
    int column = INT_MAX;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!isBlank(text)) {
            anyText = true;
            // Counted in characters, a tab as one. Indentations of 4 and 8 give column 4, which
            // lies inside the leading space of both lines, so an insertion there never splits a
            // word.
            column = std::min(column, indentation(text));
            allCommented = allCommented && text.mid(indentation(text)).startsWith(u"//");
        }
        if (block == last)
            break;
    }
    if (!anyText)
        return;

    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!isBlank(text)) {
            if (allCommented) {
                const int at = indentation(text);
                // "// box" loses three characters and "//box" two; in "//  box" the second space
                // stays as indentation.
                const int length = text.mid(at + 2).startsWith(u' ') ? 3 : 2;
                edit.setPosition(block.position() + at);
                edit.setPosition(block.position() + at + length, QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            } else {
                edit.setPosition(block.position() + column);
                edit.insertText(QStringLiteral("// "));
            }
        }
        if (block == last)
            break;
    }
    edit.endEditBlock();

    cursor.setPosition(first.position());
    // A block's length counts its separator; less one, the selection ends behind the last
    // character and not on the next line.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
}

} // namespace Tesserin::Gui
