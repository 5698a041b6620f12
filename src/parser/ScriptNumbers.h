#pragma once
// Reading the numbers of a script straight from its characters. The accepted forms and the
// values are exactly those of QString::toInt (base 10) and QString::toDouble; the common
// forms are read without building a string, the rare ones (non-ASCII characters, zeros,
// values past the double range) by those same conversions.

#include <QStringView>

#include <optional>

namespace Tesserin::Parser {

// An optional sign and decimal digits, within the range of an int.
std::optional<int> readInteger(QStringView text);
// A decimal number such as "1.5", "-.25" or "2e3"; none when the text is no number or its
// value is out of range (as with QString::toDouble, also when it underflows to zero). Like
// toDouble it reads "inf" and "nan".
std::optional<double> readDecimal(QStringView text);

// A number token without a fraction slash: the int readInteger reads from it, or else the
// double readDecimal reads. The short forms nearly every script is made of ("12", "-3",
// "0.95") are read in one pass.
struct ScriptNumber {
    bool isInteger = false;
    int intValue = 0;       // integers only
    double doubleValue = 0; // decimals only
};
std::optional<ScriptNumber> readNumber(QStringView text);

} // namespace Tesserin::Parser
