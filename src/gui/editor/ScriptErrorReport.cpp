#include "ScriptErrorReport.h"

#include "base/logging/Logging.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

DocumentLocation locate(const QTextDocument* document, int position) {
    const int last = std::max(0, document->characterCount() - 1);
    const int at = std::clamp(position, 0, last);
    const QTextBlock block = document->findBlock(at);
    return {block.blockNumber() + 1, at - block.position() + 1};
}

QString locationText(const QTextDocument* document, int position) {
    const DocumentLocation at = locate(document, position);
    return QCoreApplication::translate("MainWindow", "At line %1, column %2.")
        .arg(at.line)
        .arg(at.column);
}

void logScriptError(const QTextDocument* document,
                    const Tesserin::Base::Exceptions::Exception& error, bool parseError) {
    logWarning(error.message());
    if (parseError)
        logInfo(QCoreApplication::translate("MainWindow", "Found at character %1.")
                    .arg(error.position()));
    if (error.position() >= 0)
        logInfo(locationText(document, error.position()));
    if (!error.hint().isEmpty())
        logInfo(QCoreApplication::translate("MainWindow", "Hint: %1").arg(error.hint()));
}

} // namespace Tesserin::Gui
