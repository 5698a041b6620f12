/*
 * Turns the characters of a number token into an int or a double, trying the cheapest reading
 * first. readNumber starts with a one-pass reader for short plain numbers, goes on to readInteger
 * and then to readDecimal; nullopt from one step only means that the next is tried, and nullopt
 * from the last that the token is no number. Text with unusual characters, overlong decimals, and
 * zero or failed results of the fast decimal conversion are handed to Qt. Nothing is kept between
 * calls.
 */
#include "ScriptNumbers.h"

#include <QString>

#include <charconv>
#include <climits>

namespace Tesserin::Parser {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The characters a number can hold; anything else goes to Qt's own conversion.
bool isNumberCharacter(char16_t c) {
    return isDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool onlyNumberCharacters(QStringView text) {
    for (QChar c : text) {
        if (!isNumberCharacter(c.unicode()))
            return false;
    }
    return true;
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)? and nothing else.
bool isDecimalForm(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digitsFrom = [&](qsizetype& at) {
        const qsizetype start = at;
        while (at < n && isDigit(text[at].unicode()))
            ++at;
        return at - start;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype mantissaDigits = digitsFrom(i);
    if (i < n && text[i] == u'.') {
        ++i;
        mantissaDigits += digitsFrom(i);
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, "." and "+" do not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digitsFrom(i) == 0)
            return false;
    }
    return i == n;
}

std::optional<double> qtDecimal(QStringView text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// [+-]? digits, or [+-]? digits? . digits? with a digit somewhere, of few enough digits that
// the value is exact without a general conversion: an int that cannot overflow, or a
// mantissa below 2^53 over an exact power of ten, whose quotient IEEE division rounds
// correctly, as from_chars does. Zero is left to the general path for its sign rules.
std::optional<ScriptNumber> readShortNumber(QStringView text) {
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
        for (; at != end && isDigit(*at); ++at) {
            // The count runs on across the point and includes leading zeros. Fifteen digits keep
            // the mantissa below 10^15, and so below 2^53, and keep the index into powersOfTen at
            // 15 or less.
            if (++digits > maxDecimalDigits)
                return false;
            mantissa = mantissa * 10 + (*at - u'0');
        }
        return true;
    };
    if (!readDigits())
        return std::nullopt;
    if (at == end) {
        // Nine digits reach 999999999 at most, which fits an int with either sign; "2147483647"
        // has ten and is left to readInteger.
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
    // The pointer distance is the number of digits after the point: "-1.25" gives mantissa 125 and
    // distance 2, so 125 / 100 = 1.25, negated below.
    const double value = double(mantissa) / powersOfTen[at - fraction];
    ScriptNumber number;
    number.doubleValue = negative ? -value : value;
    return number;
}

} // namespace

std::optional<int> readInteger(QStringView text) {
    if (!onlyNumberCharacters(text)) {
        bool ok = false;
        const int value = text.toString().toInt(&ok, 10);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The sign is not applied yet, so one past INT_MAX must get through for "-2147483648"; a
        // positive 2147483648 fails the range check below. Stopping here also keeps a long run of
        // digits from overflowing the long long.
        if (value > 1LL + INT_MAX)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

std::optional<double> readDecimal(QStringView text) {
    constexpr qsizetype longest = 128;
    if (text.size() > longest || !onlyNumberCharacters(text))
        return qtDecimal(text);
    // Also stops an empty text, so that *begin below reads a filled character, and "+-5", which
    // would lose its plus there and be read as -5.
    if (!isDecimalForm(text))
        return std::nullopt;
    char latin1[longest];
    qsizetype length = 0;
    for (QChar c : text)
        latin1[length++] = char(c.unicode());
    const char* begin = latin1;
    // from_chars takes a leading minus but no plus.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, latin1 + length, value);
    // Zero and out-of-range results follow Qt's own rules for signs and underflow.
    if (error != std::errc() || end != latin1 + length || value == 0.0)
        return qtDecimal(text);
    return value;
}

std::optional<ScriptNumber> readNumber(QStringView text) {
    if (const std::optional<ScriptNumber> number = readShortNumber(text))
        return number;
    ScriptNumber number;
    // Integers go first because readDecimal would accept them too and lose isInteger. "3000000000"
    // does not fit an int and becomes the double 3e9.
    if (const std::optional<int> integer = readInteger(text)) {
        number.isInteger = true;
        number.intValue = *integer;
        return number;
    }
    if (const std::optional<double> decimal = readDecimal(text)) {
        number.doubleValue = *decimal;
        return number;
    }
    return std::nullopt;
}

} // namespace Tesserin::Parser
