#pragma once
// Symbol: one token of a script as the tokenizer hands it to the parser, with the
// document position the editor needs to mark the offending line of an error.

#include <QString>

namespace Tesserin::Parser {

enum class SymbolKind {
    None = 0, // never produced; what the parser holds before its first symbol
    LeftBracket = 1,
    RightBracket = 2,
    GreaterThan = 3,
    End = 4,
    Number = 5,
    Asterisk = 6,
    Word = 7,
    RuleKeyword = 8,
    SetKeyword = 9,
    Operator = 10,
};

struct Symbol {
    Symbol() = default;
    Symbol(int position, SymbolKind kind, QString text)
        : text(std::move(text)), position(position), kind(kind) {}

    // The symbol returned once the input is used up.
    static Symbol endSymbol() { return Symbol(-1, SymbolKind::End, QStringLiteral("#END#")); }

    QString text;
    double doubleValue = 0.0;
    int intValue = 0;
    bool isInteger = false;
    int position = -1;
    SymbolKind kind = SymbolKind::None;
    // Operators only: written in the short form ("a" for the text "alpha"), for hints.
    bool shortForm = false;
};

} // namespace Tesserin::Parser

// Lets the symbol list grow by moving memory instead of copying each symbol.
Q_DECLARE_TYPEINFO(Tesserin::Parser::Symbol, Q_RELOCATABLE_TYPE);
