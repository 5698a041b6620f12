#pragma once
// The text of the numbers in template output: exactly what QString::number(v, 'g', 6) writes
// (six significant digits, trailing zeros dropped, exponent form for very small or large
// values), written several times faster, since numbers are most of a large export.

#include <QString>

namespace Tesserin::Model::Rendering {

void appendNumber(QString& out, double v);

} // namespace Tesserin::Model::Rendering
