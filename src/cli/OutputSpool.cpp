/*
 * Words a spool failure as an error of "<stdout>", the output the user asked for, with the
 * temporary folder shown in the platform's own separators.
 */
#include "OutputSpool.h"

#include "ErrorFormat.h"

#include <QDir>

namespace Tesserin::Cli {

QString spoolErrorLine(const QString& reason) {
    return errorLine(QStringLiteral("<stdout>"),
                     QStringLiteral("cannot spool the output in '%1' (set TMPDIR to choose the "
                                    "folder): %2")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()), reason));
}

} // namespace Tesserin::Cli
