#include "BracketMatcher.h"

#include <QTextBlock>
#include <QTextDocument>

namespace Tesserin::Gui {

namespace {

struct BracketPair {
    QChar open;
    QChar close;
};

constexpr BracketPair pairs[] = {{u'{', u'}'}, {u'[', u']'}, {u'(', u')'}};

const BracketPair* pairOf(QChar c) {
    for (const BracketPair& pair : pairs)
        if (c == pair.open || c == pair.close)
            return &pair;
    return nullptr;
}

QTextEdit::ExtraSelection markAt(const QTextEdit* editor, int position) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(editor->document());
    mark.cursor.setPosition(position);
    mark.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return mark;
}

// Where the code of a line ends: at a "//" comment, or at the end. Brackets in a commented-out
// line are no partners of those in the code.
qsizetype codeEnd(const QString& line) {
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment < 0 ? line.size() : comment;
}

} // namespace

int matchingBracket(const QTextDocument* document, int position) {
    const QChar here = document->characterAt(position);
    const BracketPair* pair = pairOf(here);
    if (!pair)
        return -1;
    const bool forward = here == pair->open;
    const QChar partner = forward ? pair->close : pair->open;
    // Line by line through the text of the blocks: a megabyte of script takes a moment only.
    QTextBlock block = document->findBlock(position);
    int depth = 0;
    int at = position - block.position();
    if (at >= codeEnd(block.text()))
        return -1;
    while (block.isValid()) {
        const QString text = block.text();
        const qsizetype end = codeEnd(text);
        if (!forward && at >= end)
            at = int(end) - 1;
        for (; at >= 0 && at < end; at += forward ? 1 : -1) {
            const QChar c = text.at(at);
            if (c == here)
                ++depth;
            else if (c == partner && --depth == 0)
                return block.position() + at;
        }
        block = forward ? block.next() : block.previous();
        at = forward ? 0 : int(block.text().size()) - 1;
    }
    return -1;
}

QList<QTextEdit::ExtraSelection> bracketMarks(const QTextEdit* editor, bool dark) {
    const QTextDocument* document = editor->document();
    const int cursor = editor->textCursor().position();
    int bracket = -1;
    if (pairOf(document->characterAt(cursor)))
        bracket = cursor;
    else if (cursor > 0 && pairOf(document->characterAt(cursor - 1)))
        bracket = cursor - 1;
    if (bracket < 0)
        return {};
    const int partner = matchingBracket(document, bracket);
    if (partner < 0) {
        // In red and underlined, not on a background: the yellow of an error mark on the
        // line stays visible.
        QTextEdit::ExtraSelection lone = markAt(editor, bracket);
        lone.format.setForeground(dark ? QColor(255, 110, 110) : QColor(210, 0, 0));
        lone.format.setFontUnderline(true);
        return {lone};
    }
    const QColor matched = dark ? QColor(70, 90, 120) : QColor(180, 220, 180);
    QList<QTextEdit::ExtraSelection> marks = {markAt(editor, bracket), markAt(editor, partner)};
    for (QTextEdit::ExtraSelection& mark : marks)
        mark.format.setBackground(matched);
    return marks;
}

} // namespace Tesserin::Gui
