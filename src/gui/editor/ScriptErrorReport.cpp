#include "ScriptErrorReport.h"

#include "base/logging/Logging.h"
#include "engine/language/TextLocation.h"

#include <QCoreApplication>
#include <QTextDocument>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

QString locationText(const QTextDocument* document, int position) {
    // The document's text with one "\n" per block, as the line numbers beside the editor count
    // them: a soft line break inside a block (U+2028) stays part of its line.
    const QString text = document->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    const Engine::Language::TextLocation at = Engine::Language::locate(text, position);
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
