#pragma once
// Symbol: one token of a script as the tokenizer hands it to the parser, with the
// document position the editor needs to mark the offending line of an error. A small value:
// its text is a view, valid while the tokenizer that made it lives.

#include <QString>
#include <QStringView>

namespace Tesserin::Engine::Language {

enum class SymbolKind : unsigned char {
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

// The operator keywords, one each for a long form and its short form.
enum class Operator : unsigned char {
    None,
    X,
    Y,
    Z,
    RotateX,
    RotateY,
    RotateZ,
    Scale,
    FlipX,
    FlipY,
    FlipZ,
    Matrix,
    Hue,
    Saturation,
    Brightness,
    V, // a keyword without a transformation of its own
    Alpha,
    Color,
    MaxDepth,
    Weight,
};

struct Symbol {
    Symbol() = default;
    Symbol(int position, SymbolKind kind, QStringView text)
        : text(text), position(position), kind(kind) {}

    // The symbol returned once the input is used up.
    static Symbol endSymbol() { return Symbol(-1, SymbolKind::End, u"#END#"); }

    // Made anew in place, field by field: the tokenizer writes each symbol into the parser's.
    void reset(int at, SymbolKind newKind, QStringView newText) {
        text = newText;
        doubleValue = 0.0;
        intValue = 0;
        position = at;
        kind = newKind;
        op = Operator::None;
        isInteger = false;
        shortForm = false;
    }

    // Words in lower case; operators in their long form ("hue" for "h"); the rest as written.
    // Views the script, the tokenizer's own copies or a constant.
    QStringView text;
    double doubleValue = 0.0;
    int intValue = 0;
    int position = -1;
    SymbolKind kind = SymbolKind::None;
    Operator op = Operator::None; // operators only
    bool isInteger = false;
    // Operators only: written in the short form ("a" for the text "alpha"), for hints.
    bool shortForm = false;
};

} // namespace Tesserin::Engine::Language
