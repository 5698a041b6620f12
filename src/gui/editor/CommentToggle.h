#pragma once
// Turning the lines of a selection into "//" comments and back.

class QTextCursor;

namespace Tesserin::Gui {

// The lines the cursor's selection touches (a selection that ends at the start of a line
// leaves that line out): when every line that holds text starts with "//", those marks (and
// one space after them) are taken away; otherwise "// " is put before each such line, at the
// smallest indentation among them. One step of the undo history; the cursor then selects the
// whole lines.
void toggleLineComments(QTextCursor& cursor);

} // namespace Tesserin::Gui
