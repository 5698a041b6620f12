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
                    const Tesserin::Base::Exceptions::Exception& error) {
    logWarning(error.message());
    if (error.position() >= 0)
        logInfo(locationText(document, error.position()));
    if (error.hint().isEmpty())
        return;
    // The hints are shared with the command line's error lines, which print them as they are;
    // in the log each is a sentence of its own.
    QString hint = error.hint();
    if (!hint.endsWith(u'.') && !hint.endsWith(u'?') && !hint.endsWith(u'!'))
        hint += u'.';
    logInfo(QCoreApplication::translate("MainWindow", "Hint: %1").arg(hint));
}

} // namespace Tesserin::Gui
