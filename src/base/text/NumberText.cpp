#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Tesserin::Base {

namespace {

// True when d * 10^j, d an integer of seven digits, is exactly a double.
bool isExactDecimal(std::int64_t d, int j) {
    constexpr std::int64_t mantissaLimit = std::int64_t(1) << 53;
    if (j >= 0) {
        for (int i = 0; i < j; ++i) {
            if (d > mantissaLimit / 5)
                return false;
            d *= 5; // the factor 2^j is exact
        }
        return true;
    }
    std::int64_t power = 1;
    for (int i = 0; i < -j; ++i) {
        power *= 5;
        if (power > d)
            return false;
    }
    return d % power == 0;
}

// Splits std::to_chars scientific text "d.ddde-XX" into its significant digits, without
// trailing zeros, and its exponent; returns the number of digits.
int splitScientific(const char* begin, const char* end, char* digits, int& exponent) {
    int n = 0;
    const char* p = begin;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    const char* e = p + 1;
    if (e < end && *e == '+')
        ++e;
    std::from_chars(e, end, exponent);
    while (n > 1 && digits[n - 1] == '0')
        --n;
    return n;
}

// Lays out the digits d0.d1d2... * 10^x (at most six) as printf's %.6g does.
char* layout(char* out, bool negative, const char* d, int n, int x) {
    if (negative)
        *out++ = '-';
    if (x < -4 || x >= 6) {
        *out++ = d[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, d + 1, size_t(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        *out++ = x < 0 ? '-' : '+';
        const int ax = std::abs(x);
        if (ax < 10)
            *out++ = '0';
        return std::to_chars(out, out + 4, ax).ptr;
    }
    if (x < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -x - 1; ++i)
            *out++ = '0';
        std::memcpy(out, d, size_t(n));
        return out + n;
    }
    for (int i = 0; i <= x; ++i)
        *out++ = i < n ? d[i] : '0';
    if (n > x + 1) {
        *out++ = '.';
        std::memcpy(out, d + x + 1, size_t(n - x - 1));
        out += n - x - 1;
    }
    return out;
}

// The six significant digits of a float in [1e-5, 1e6), rounded from its exact binary value
// with integer arithmetic: the value is m * 2^-s (m of 24 bits), so m * 10^k, shifted right
// by s, is its scaled integer part and the bits shifted out decide the rounding, exactly,
// ties away from zero as Qt rounds them. Returns false for values outside the range, which
// take the general path. On success `digits` holds the digits without trailing zeros (their
// number is returned in `n`) and `exponent` the decimal exponent of the first.
bool floatDigits(float value, char* digits, int& n, int& exponent) {
    if (!(value >= 1e-5f && value < 1e6f))
        return false;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 23) & 0xff);
    const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int s = 150 - biased; // between 4 and 40 in this range
    static constexpr std::uint64_t powers[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000ull};
    // log10(2) ~ 0.30103 gives the decimal exponent to within one; the loop corrects it.
    int x = ((biased - 127) * 30103) / 100000 - ((biased - 127) < 0 ? 1 : 0);
    std::uint64_t q = 0;
    std::uint64_t rest = 0;
    for (int tries = 0; tries < 4; ++tries) {
        const int k = 5 - x;
        if (k < 0 || k > 10)
            return false;
        const std::uint64_t scaled = m * powers[k];
        q = scaled >> s;
        rest = scaled & ((std::uint64_t(1) << s) - 1);
        if (q < 100000)
            --x;
        else if (q >= 1000000)
            ++x;
        else
            break;
    }
    if (q < 100000 || q >= 1000000)
        return false;
    if (rest >= (std::uint64_t(1) << (s - 1)))
        ++q;
    if (q == 1000000) {
        q = 100000;
        ++x;
    }
    for (int i = 5; i >= 0; --i) {
        digits[i] = char('0' + q % 10);
        q /= 10;
    }
    n = 6;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    exponent = x;
    return true;
}

// Appends `v` exactly as QString::number(v, 'g', 6) writes it, several times faster; number
// formatting is most of the cost of a large export.
// Most values are floats widened to double. When the shortest text that reads back as the
// value has at most six digits, rounding to six digits gives those digits (the value lies
// far closer to them than to any rounding boundary), and the shortest form is cheap to find.
// Otherwise std::to_chars rounds to six digits correctly, as Qt does, except in exact ties,
// which Qt rounds away from zero: a tie has a seven-digit shortest form ending in 5.
// Qt writes negative zero as "0" and a NaN of either sign as "nan".
} // namespace

char* writeNumber(char* out, double v) {
    if (v == 0) {
        *out = '0';
        return out + 1;
    }
    // Qt writes every NaN as "nan", whatever its sign bit (which the invalid operations of
    // x86 set); infinities as "inf" and "-inf", as std::to_chars does.
    if (std::isnan(v)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (!std::isfinite(v))
        return std::to_chars(out, out + maxNumberLength, v).ptr;
    const bool negative = v < 0;
    const double magnitude = std::fabs(v);
    // Whole numbers of up to six digits (unit edges, grid positions) are written as they are.
    if (magnitude < 1e6) {
        const auto whole = std::int32_t(magnitude);
        if (double(whole) == magnitude) {
            if (negative)
                *out++ = '-';
            return std::to_chars(out, out + 7, whole).ptr;
        }
    }
    char scientific[40];
    char digits[40];
    int exponent = 0;
    int n = 0;
    if (const float single = float(magnitude);
        double(single) == magnitude && floatDigits(single, digits, n, exponent))
        return layout(out, negative, digits, n, exponent);
    // Subnormal numbers carry fewer digits than their type, so their shortest form says
    // nothing about six-digit rounding; they are never ties either.
    const float single = float(magnitude);
    const bool isFloat = double(single) == magnitude && single >= std::numeric_limits<float>::min();
    const bool isSubnormal = magnitude < std::numeric_limits<double>::min();
    if (!isSubnormal) {
        char* scientificEnd = isFloat ? std::to_chars(scientific, scientific + sizeof scientific,
                                                      single, std::chars_format::scientific)
                                            .ptr
                                      : std::to_chars(scientific, scientific + sizeof scientific,
                                                      magnitude, std::chars_format::scientific)
                                            .ptr;
        n = splitScientific(scientific, scientificEnd, digits, exponent);
        if (n == 7 && digits[6] == '5') {
            std::int64_t d = 0;
            for (int i = 0; i < 7; ++i)
                d = d * 10 + (digits[i] - '0');
            double back = 0;
            std::from_chars(scientific, scientificEnd, back);
            if (back == magnitude && isExactDecimal(d, exponent - 6)) {
                d = d / 10 + 1;
                if (d == 1000000) {
                    d = 100000;
                    ++exponent;
                }
                std::to_chars(digits, digits + 6, d);
                n = 6;
                while (n > 1 && digits[n - 1] == '0')
                    --n;
            }
        }
    }
    if (isSubnormal || n > 6) {
        char* scientificEnd = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                            std::chars_format::scientific, 5)
                                  .ptr;
        n = splitScientific(scientific, scientificEnd, digits, exponent);
    }
    return layout(out, negative, digits, n, exponent);
}

QString numberText(double v) {
    char text[maxNumberLength];
    return QString::fromLatin1(text, writeNumber(text, v) - text);
}

} // namespace Tesserin::Base
