/*
 * Converts number texts that the short path in the header turns down. An integer is tried first
 * and a decimal second; each is read by hand when its characters allow it and handed to Qt's
 * conversion otherwise.
 */
#include "ScriptNumbers.h"

#include <QString>

#include <charconv>
#include <climits>

namespace Tesserin::Engine::Language {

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
    // Digits on both sides of the point are counted together: "-.25" gives 0 + 2 and passes, while
    // "." gives 0 and is refused.
    qsizetype mantissaDigits = digitsFrom(i);
    if (i < n && text[i] == u'.') {
        ++i;
        mantissaDigits += digitsFrom(i);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        // An exponent mark needs a digit after it, so "2e" and "2e+" are refused.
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
    // Catches the empty text as well as a sign on its own.
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Lets the magnitude 2147483648 through, since "-2147483648" is a valid int; the range
        // check below refuses it without the minus. Testing after each digit also keeps long
        // inputs from overflowing the long long.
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
    // The length test also guards the fixed buffer below, which holds 128 characters.
    if (text.size() > longest || !onlyNumberCharacters(text))
        return qtDecimal(text);
    if (!isDecimalForm(text))
        return std::nullopt;
    char latin1[longest];
    qsizetype length = 0;
    for (QChar c : text)
        latin1[length++] = char(c.unicode());
    // from_chars accepts a leading minus but no plus, so the plus is skipped.
    const char* begin = latin1;
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, latin1 + length, value);
    // Zero and out-of-range results follow Qt's own rules for signs and underflow.
    if (error != std::errc() || end != latin1 + length || value == 0.0)
        return qtDecimal(text);
    return value;
}

std::optional<ScriptNumber> Detail::readOtherNumber(QStringView text) {
    ScriptNumber number;
    // Integers past the int range fall through to the decimal: "3000000000" comes back with
    // isInteger false and the double 3000000000.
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

} // namespace Tesserin::Engine::Language
