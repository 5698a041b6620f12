#pragma once
// Reading the numbers of a script straight from its characters. The accepted forms and the
// values are exactly those of QString::toInt (base 10) and QString::toDouble; the common
// forms are read without building a string, the rare ones (non-ASCII characters, zeros,
// values past the double range) by those same conversions.

#include <QStringView>

#include <optional>

namespace Tesserin::Engine::Language {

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

namespace Detail {

// [+-]? digits, or [+-]? digits? . digits? with a digit somewhere, of few enough digits that
// the value is exact without a general conversion: an int that cannot overflow, or a
// mantissa below 2^53 over an exact power of ten, whose quotient IEEE division rounds
// correctly, as from_chars does. Zero is left to the general path for its sign rules.
inline std::optional<ScriptNumber> readShortNumber(QStringView text) {
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr qsizetype maxIntegerDigits = 9;
    constexpr qsizetype maxDecimalDigits = 15;
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    bool negative = false;
    if (at != end && (*at == u'+' || *at == u'-')) {
        negative = *at == u'-';
        ++at;
    }
    long long mantissa = 0;
    qsizetype digits = 0;
    auto readDigits = [&] {
        for (; at != end && (*at >= u'0' && *at <= u'9'); ++at) {
            if (++digits > maxDecimalDigits)
                return false;
            mantissa = mantissa * 10 + (*at - u'0');
        }
        return true;
    };
    if (!readDigits())
        return std::nullopt;
    if (at == end) {
        if (digits == 0 || digits > maxIntegerDigits)
            return std::nullopt;
        ScriptNumber number;
        number.isInteger = true;
        number.intValue = int(negative ? -mantissa : mantissa);
        return number;
    }
    if (*at != u'.')
        return std::nullopt;
    const char16_t* const fraction = ++at;
    if (!readDigits() || at != end || mantissa == 0)
        return std::nullopt;
    const double value = double(mantissa) / powersOfTen[at - fraction];
    ScriptNumber number;
    number.doubleValue = negative ? -value : value;
    return number;
}

// The forms readShortNumber leaves.
std::optional<ScriptNumber> readOtherNumber(QStringView text);

} // namespace Detail

inline std::optional<ScriptNumber> readNumber(QStringView text) {
    if (const std::optional<ScriptNumber> number = Detail::readShortNumber(text))
        return number;
    return Detail::readOtherNumber(text);
}

} // namespace Tesserin::Engine::Language
