#pragma once
// Preprocessor: gives a script's line breaks the one form the tokenizer counts positions
// by (carriage return plus line feed), whatever editor or system wrote the text.

#include <QString>

namespace Tesserin::Parser {

class Preprocessor {
public:
    // Every "\r\n", lone "\r" and lone "\n" becomes "\r\n"; nothing else changes.
    static QString process(const QString& text);
};

} // namespace Tesserin::Parser
