#pragma once
// Matching brackets of a script: "{ }" of rule bodies and transformation lists, "[ ]" of
// groups and "( )", found by counting the nesting of the same kind; brackets in "//" comments
// are left out.

#include <QList>
#include <QTextEdit>

class QTextDocument;

namespace Tesserin::Gui {

// The position of the bracket that matches the one at `position`; -1 when the character there
// is no bracket or its partner is missing.
int matchingBracket(const QTextDocument* document, int position);

// The marks the editor shows for the bracket beside the cursor (the one after it first, then
// the one before it) and its partner: both in one colour, or the lone bracket in another.
QList<QTextEdit::ExtraSelection> bracketMarks(const QTextEdit* editor, bool dark);

} // namespace Tesserin::Gui
