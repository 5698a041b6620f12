#pragma once
// How tesserin-cli reports an error: one line in the form editors and compilers use,
// "FILE:LINE:COLUMN: error: MESSAGE", or "FILE: error: MESSAGE" without a position; a hint
// on how to fix it follows as "FILE:LINE:COLUMN: note: HINT".

#include <QString>
#include <QStringList>

namespace Tesserin::Cli {

// Each line break inside `message` becomes one space, so that the error stays on one line.
QString singleLine(const QString& message);

// The error line for `file`; `position` -1 (or less) means the error has no position.
QString errorLine(const QString& file, const QString& text, int position, const QString& message);
QString errorLine(const QString& file, const QString& message);
// The error line for a known line and column; line 0 means the error has no position.
QString errorLine(const QString& file, qint64 line, qint64 column, const QString& message);
// "FILE: warning: MESSAGE", for what went wrong without failing the command.
QString warningLine(const QString& file, const QString& message);

// Writes `line` and a line break to standard error, flushed at once.
void printErrorLine(const QString& line);

// The lines for a script error: the error line, then the note line when `hint` is not empty.
QStringList errorLines(const QString& file, const QString& text, int position,
                       const QString& message, const QString& hint);

} // namespace Tesserin::Cli
