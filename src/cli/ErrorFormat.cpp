#include "cli/ErrorFormat.h"

namespace Tesserin::Cli {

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

QString singleLine(const QString& message) {
    QString result;
    result.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < message.size() &&
                message.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char(' ');
        } else {
            result += c;
        }
    }
    return result;
}

namespace {

QString reportLine(const QString& file, const QString& text, int position, const char* kind,
                   const QString& message) {
    if (position < 0)
        return QStringLiteral("%1: %2: %3").arg(file, QLatin1String(kind), singleLine(message));
    const TextLocation at = locate(text, position);
    return QStringLiteral("%1:%2:%3: %4: %5")
        .arg(file, QString::number(at.line), QString::number(at.column), QLatin1String(kind),
             singleLine(message));
}

} // namespace

QString errorLine(const QString& file, const QString& text, int position, const QString& message) {
    return reportLine(file, text, position, "error", message);
}

QString errorLine(const QString& file, const QString& message) {
    return reportLine(file, QString(), -1, "error", message);
}

QStringList errorLines(const QString& file, const QString& text, int position,
                       const QString& message, const QString& hint) {
    QStringList lines{reportLine(file, text, position, "error", message)};
    if (!hint.isEmpty())
        lines.append(reportLine(file, text, position, "note", hint));
    return lines;
}

} // namespace Tesserin::Cli
