/*
 * Rewrites a text in one pass: each run of characters between line breaks is copied whole, and
 * "\r\n" follows it in place of the break found.
 */
#include "Preprocessor.h"

namespace Tesserin::Parser {

QString Preprocessor::process(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 16 + 2);
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        result.append(data + runStart, i - runStart);
        result.append(QLatin1String("\r\n"));
        // The line feed of a pair is skipped, so "a\r\nb" yields one break, not two.
        if (c == QLatin1Char('\r') && i + 1 < size && data[i + 1] == QLatin1Char('\n'))
            ++i;
        runStart = i + 1;
    }
    result.append(data + runStart, size - runStart);
    return result;
}

} // namespace Tesserin::Parser
