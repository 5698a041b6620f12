#pragma once
// Automatic indentation while typing: Enter keeps the line's indentation and adds a step after
// an opening brace; a closing brace typed on a line that holds only indentation steps back.

class QKeyEvent;
class QTextEdit;

namespace Tesserin::Gui {

// Handles the key if it is one of these; returns false for every other key, and for these
// keys where nothing needs indenting (the editor then handles them as usual).
// `step` is the width of one indentation step in spaces.
bool indentOnKey(QTextEdit* editor, const QKeyEvent* event, int step);

} // namespace Tesserin::Gui
