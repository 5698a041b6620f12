#pragma once
// The text of the numbers in template output: exactly what QString::number(v, 'g', 6) writes
// (six significant digits, trailing zeros dropped, exponent form for very small or large
// values), written several times faster, since numbers are most of a large export.
// QString::arg(double) writes the same, so the camera settings the window pastes into a
// script take their numbers from here too.
// The mesh files write their numbers otherwise, on purpose: OBJ the shortest text that reads
// back as the same float, glTF's JSON what Qt's JSON writer makes of the widened double. A
// mesh file keeps every coordinate exactly, where templates have always had six digits, and
// each output must stay as it is.

#include <QString>

namespace Tesserin::Base {

// The longest text writeNumber produces ("-1.23457e+308" and the like).
constexpr int maxNumberLength = 16;

// Writes the text of `v` at `out` (room for maxNumberLength bytes, Latin-1, no terminator)
// and returns the end of what it wrote.
char* writeNumber(char* out, double v);

// The same text as a string.
QString numberText(double v);

} // namespace Tesserin::Base
