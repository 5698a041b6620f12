#pragma once
// Tokenizer: splits a script into symbols and hands them to the parser one at a time, as
// it reads. Comments are dropped here, bracket groups such as "[0 0 -20]" are kept whole,
// and numbers are read. Nothing is stored per symbol: a symbol's text views the script,
// and only a token that differs from its run of the script (a name with capitals, a token
// with a tab in it) is copied, once.

#include "Symbol.h"
#include "TokenText.h"

#include <QString>
#include <QStringView>

namespace Tesserin::Engine::Language {

class Tokenizer {
public:
    // Line breaks may be "\r\n", "\r" or "\n"; each counts as one character of the
    // editor's document in the symbols' positions.
    explicit Tokenizer(QString text);
    // Symbols view the text and the tokenizer's copies: a tokenizer stays where it was made.
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // The next symbol, valid while this tokenizer lives; once the text is used up, an end
    // symbol on every call. Throws ParseError at a bad token; the tokenizer is finished then.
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

    // The document position just past the text, where the end symbol stands; read once the
    // text is used up.
    int endPosition() const { return int(size - joinedBreaks); }

private:
    bool readSymbol(Symbol& symbol);
    // The symbol of `token` written into `symbol`. `token` must stay valid: a view of the
    // text, of `copies` or of a constant.
    void classify(QStringView token, int position, Symbol& symbol);
    bool isKeyword(QStringView token, QStringView lower, int position, Symbol& symbol);
    void classifyWordWithCapitals(QStringView token, int position, Symbol& symbol);
    bool takeJoinedToken(bool keepBlanks, Symbol& symbol);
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
    QStringView waitingBrace;
    int waitingBracePosition = 0;

    // The token being read: one run of the text, or (rarely) pieces of it joined.
    qsizetype runStart = 0;
    qsizetype runLength = 0;
    QString pieces;
    bool tokenMayHaveBlanks = false; // a tab or a non-ASCII character was taken into it
    int tokenPosition = 0;

    TokenText copies;
};

} // namespace Tesserin::Engine::Language
