#pragma once
// The text of the numbers in template output: exactly what QString::number(v, 'g', 6) writes
// (six significant digits, trailing zeros dropped, exponent form for very small or large
// values), written several times faster, since numbers are most of a large export.

namespace Tesserin::Base {

// The longest text writeNumber produces ("-1.23457e+308" and the like).
constexpr int maxNumberLength = 16;

// Writes the text of `v` at `out` (room for maxNumberLength bytes, Latin-1, no terminator)
// and returns the end of what it wrote.
char* writeNumber(char* out, double v);

} // namespace Tesserin::Base
