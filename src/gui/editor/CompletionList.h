#pragma once
// The completion popup of the script editor: one entry a word, with its kind ("rule",
// "primitive", "keyword", "set command") in grey at the right of the entry.

#include <QtCore/qnamespace.h>

class QCompleter;

namespace Tesserin::Gui {

// The item data role that holds an entry's kind.
constexpr int completionKindRole = Qt::UserRole + 7;

// Gives the completer a list that draws each entry's kind beside its word. Called once the
// completer has its model: a new model sets the popup again, with the completer's own
// drawing.
void useCompletionList(QCompleter* completer);

} // namespace Tesserin::Gui
