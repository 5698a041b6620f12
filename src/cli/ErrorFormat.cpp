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

QString errorLine(const QString& file, const QString& text, int position, const QString& message) {
    if (position < 0)
        return errorLine(file, message);
    const TextLocation at = locate(text, position);
    return errorLine(file, at.line, at.column, message);
}

QString errorLine(const QString& file, qint64 line, qint64 column, const QString& message) {
    if (line <= 0)
        return errorLine(file, message);
    return QStringLiteral("%1:%2:%3: error: %4")
        .arg(file, QString::number(line), QString::number(column), singleLine(message));
}

QString warningLine(const QString& file, const QString& message) {
    return QStringLiteral("%1: warning: %2").arg(file, singleLine(message));
}

QString errorLine(const QString& file, const QString& message) {
    return QStringLiteral("%1: error: %2").arg(file, singleLine(message));
}

} // namespace Tesserin::Cli
