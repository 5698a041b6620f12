/*
 * Turns an error, warning or hint into one line of text and writes such lines to standard error.
 * The overloads differ in what they know of the place: a text offset goes through reportAt, which
 * finds its line and column, while the rest go straight to reportLine. Messages are flattened to
 * one line there, file names are not. Only printErrorLine does output; the builders return their
 * text to the caller.
 */
#include "ErrorFormat.h"

#include "engine/language/TextLocation.h"

#include <cstdio>

namespace Tesserin::Cli {

QString singleLine(const QString& message) {
    QString result;
    result.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair is one break: skipping the LF turns "a\r\nb" into "a b" with one space,
            // while two LFs in a row still give two.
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

// "FILE:LINE:COLUMN: KIND: MESSAGE", or "FILE: KIND: MESSAGE" when `line` is 0 or less.
QString reportLine(const QString& file, qint64 line, qint64 column, const char* kind,
                   const QString& message) {
    if (line <= 0)
        return QStringLiteral("%1: %2: %3").arg(file, QLatin1String(kind), singleLine(message));
    // The arguments go in with one arg() call, so a "%1" inside a file name or message stays as it
    // is. Chained calls would substitute into it.
    return QStringLiteral("%1:%2:%3: %4: %5")
        .arg(file, QString::number(line), QString::number(column), QLatin1String(kind),
             singleLine(message));
}

QString reportAt(const QString& file, const QString& text, int position, const char* kind,
                 const QString& message) {
    // Offset 0 is a real position, the start of the text; only negative ones drop the line and
    // column, and then `text` is not looked at.
    if (position < 0)
        return reportLine(file, 0, 0, kind, message);
    const Engine::Language::TextLocation at = Engine::Language::locate(text, position);
    return reportLine(file, at.line, at.column, kind, message);
}

} // namespace

QString errorLine(const QString& file, const QString& text, int position, const QString& message) {
    return reportAt(file, text, position, "error", message);
}

QString errorLine(const QString& file, qint64 line, qint64 column, const QString& message) {
    return reportLine(file, line, column, "error", message);
}

QString warningLine(const QString& file, const QString& message) {
    return reportLine(file, 0, 0, "warning", message);
}

QString errorLine(const QString& file, const QString& message) {
    return reportLine(file, 0, 0, "error", message);
}

QStringList errorLines(const QString& file, const QString& text, int position,
                       const QString& message, const QString& hint) {
    // The hint repeats the error's position, so both lines lead to the same place.
    QStringList lines{reportAt(file, text, position, "error", message)};
    if (!hint.isEmpty())
        lines.append(reportAt(file, text, position, "note", hint));
    return lines;
}

void printErrorLine(const QString& line) {
    // The byte count must come from the UTF-8 form, not from `line`: "é" is one QChar but two
    // bytes.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace Tesserin::Cli
