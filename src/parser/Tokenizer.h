#pragma once
// Tokenizer: splits a script into symbols and hands them to the parser one at a time, as
// it reads. Comments are dropped here, bracket groups such as "[0 0 -20]" are kept whole,
// and numbers are read. Nothing is stored per symbol: a token that recurs (a rule name, a
// keyword, a number) is classified once and then copied from a table.

#include "KnownTokens.h"
#include "Symbol.h"

#include <QString>
#include <QStringView>

#include <deque>

namespace Tesserin::Parser {

class Tokenizer {
public:
    // Line breaks may be "\r\n", "\r" or "\n"; each counts as one character of the
    // editor's document in the symbols' positions.
    explicit Tokenizer(QString text);
    // The table of known tokens views the text: a tokenizer stays where it was made.
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // The next symbol; once the text is used up, an end symbol on every call. Throws
    // ParseError at a bad token; the tokenizer is finished then.
    Symbol nextSymbol();
    // The same, written into `symbol` (the parser's current one), without a copy.
    void readNext(Symbol& symbol) {
        if (!readSymbol(symbol))
            symbol = Symbol::endSymbol();
    }

    // Reads the rest of the text and throws the ParseError of its first bad token, if any.
    // A parser calls it before it reports an error of its own, so that a bad token anywhere
    // in the script is reported in its place, as when the whole text is tokenized first.
    void checkRest();

private:
    bool readSymbol(Symbol& symbol);
    Symbol classified(QStringView token, int position, const QString* owned);
    [[noreturn]] void fail(const QString& message, int position);

    QString text;
    const QChar* data;
    qsizetype size;
    qsizetype index = 0;
    qsizetype joinedBreaks = 0; // "\r\n" pairs before `index`: each is one document character
    bool inBlockComment = false;
    bool inLineComment = false;
    bool finished = false;
    bool braceWaiting = false; // a "{" or "}" that closed a token, to be returned next
    Symbol waitingBrace;
    const Symbol leftBracket;
    const Symbol rightBracket;

    // The token being read: one run of the text, or (rarely) pieces of it joined.
    qsizetype runStart = 0;
    qsizetype runLength = 0;
    QString pieces;
    bool tokenMayHaveBlanks = false; // a tab or a non-ASCII character was taken into it
    int tokenPosition = 0;

    KnownTokens known; // its keys view `text` or `ownedKeys`
    std::deque<QString> ownedKeys;
};

} // namespace Tesserin::Parser
