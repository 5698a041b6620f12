#pragma once
// Tokenizer: splits a preprocessed script into symbols, all at once at construction, and
// hands them to the parser one at a time. Comments are dropped here, bracket groups such as
// "[0 0 -20]" are kept whole, and numbers are read.

#include "Symbol.h"

#include <QList>
#include <QString>

namespace Tesserin::Parser {

class Tokenizer {
public:
    // Expects text from Preprocessor::process (line breaks as "\r\n"): positions are counted
    // in document characters, one per line break. Throws ParseError at the first bad token.
    explicit Tokenizer(const QString& text);

    // The next symbol; once the symbols are used up, an end symbol on every call.
    Symbol nextSymbol();

private:
    QList<Symbol> symbols;
    qsizetype cursor = -1;
};

} // namespace Tesserin::Parser
