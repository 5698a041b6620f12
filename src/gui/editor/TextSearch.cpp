#include "TextSearch.h"

#include <QTextDocument>

namespace Tesserin::Gui {

namespace {

QTextDocument::FindFlags findFlags(SearchOptions options, bool backward) {
    QTextDocument::FindFlags flags;
    if (options.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (backward)
        flags |= QTextDocument::FindBackward;
    return flags;
}

} // namespace

bool selectionMatches(const QTextCursor& cursor, const QString& text, SearchOptions options) {
    if (!cursor.hasSelection() || text.isEmpty())
        return false;
    // Searching the selection's own span finds it only if it is an occurrence as a whole.
    QTextCursor start(cursor);
    start.setPosition(cursor.selectionStart());
    const QTextCursor found = cursor.document()->find(text, start, findFlags(options, false));
    return !found.isNull() && found.selectionStart() == cursor.selectionStart() &&
           found.selectionEnd() == cursor.selectionEnd();
}

QTextCursor findText(const QTextDocument* document, const QString& text, const QTextCursor& from,
                     SearchOptions options, bool backward) {
    if (text.isEmpty())
        return {};
    const QTextDocument::FindFlags flags = findFlags(options, backward);
    // Forward from the selection's end, backward from its start: a found occurrence is not
    // found again.
    QTextCursor start(from);
    start.setPosition(backward ? from.selectionStart() : from.selectionEnd());
    QTextCursor found = document->find(text, start, flags);
    if (found.isNull()) {
        QTextCursor wrapped(const_cast<QTextDocument*>(document));
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = document->find(text, wrapped, flags);
    }
    return found;
}

int replaceAll(QTextDocument* document, const QString& text, const QString& replacement,
               SearchOptions options) {
    if (text.isEmpty())
        return 0;
    int count = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    QTextCursor at(document);
    const QTextDocument::FindFlags flags = findFlags(options, false);
    // Each search starts after the last replacement, so a replacement that contains the text
    // is not replaced again.
    for (QTextCursor found = document->find(text, at, flags); !found.isNull();
         found = document->find(text, found, flags)) {
        found.insertText(replacement);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

} // namespace Tesserin::Gui
