#pragma once
// Finding and replacing text in a script's document, as the find bar does it: plain text (no
// patterns), optionally matching case and whole words, wrapping around the document's ends.

#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace Tesserin::Gui {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// The next occurrence of `text` after `from` (before it when `backward`), wrapping around
// once; a null cursor when there is none. A selection in `from` that already is an
// occurrence is stepped over, so that repeated searches walk through all of them.
QTextCursor findText(const QTextDocument* document, const QString& text, const QTextCursor& from,
                     SearchOptions options, bool backward);

// Whether the cursor's selection is an occurrence of `text` under the options.
bool selectionMatches(const QTextCursor& cursor, const QString& text, SearchOptions options);

// Replaces every occurrence as one step of the undo history; returns how many.
int replaceAll(QTextDocument* document, const QString& text, const QString& replacement,
               SearchOptions options);

} // namespace Tesserin::Gui
