#pragma once
// Where a position in a script is, as a line and a column: how the window and the command
// line both tell the user where an error was found.

#include <QString>

namespace Tesserin::Engine::Language {

struct TextLocation {
    int line = 0;   // from 1
    int column = 0; // from 1
};

// The line and column of a position in `text`, counted as the editor counts them: one
// character per line break whatever form ("\r\n", "\r" or "\n") the break has, so that the
// positions the tokenizer reports over a file's text and those of the editor's document agree.
// A position past the end maps to the end of the last line, one below 0 to the first character.
TextLocation locate(const QString& text, int position);

} // namespace Tesserin::Engine::Language
