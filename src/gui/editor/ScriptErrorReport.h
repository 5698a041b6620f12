#pragma once
// How the window reports a script error in the log: the message as a warning, then, each on
// a line of its own, where in the script it is and how to fix it.

#include "base/exceptions/Exception.h"

class QTextDocument;

namespace Tesserin::Gui {

// "At line L, column C." for a position in the document, the line counted in blocks as the
// editor numbers them; a position past the end is the end.
QString locationText(const QTextDocument* document, int position);

// Logs the error: its message as a warning; the line and column when it has a position; its
// hint, as a sentence, when it has one.
void logScriptError(const QTextDocument* document,
                    const Tesserin::Base::Exceptions::Exception& error);

} // namespace Tesserin::Gui
