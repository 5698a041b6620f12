/*
 * Walks the text from its start, spending one unit of the position on each character or whole line
 * break, and stops early at the text's end.
 */
#include "TextLocation.h"

namespace Tesserin::Engine::Language {

TextLocation locate(const QString& text, int position) {
    TextLocation at{1, 1};
    int remaining = position;
    for (qsizetype i = 0; i < text.size() && remaining > 0; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
        --remaining;
    }
    return at;
}

} // namespace Tesserin::Engine::Language
