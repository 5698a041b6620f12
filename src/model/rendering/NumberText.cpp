#include "model/rendering/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Tesserin::Model::Rendering {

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

// Appends `v` exactly as QString::number(v, 'g', 6) writes it, several times faster; number
// formatting is most of the cost of a large export.
// Most values are floats widened to double. When the shortest text that reads back as the
// value has at most six digits, rounding to six digits gives those digits (the value lies
// far closer to them than to any rounding boundary), and the shortest form is cheap to find.
// Otherwise std::to_chars rounds to six digits correctly, as Qt does, except in exact ties,
// which Qt rounds away from zero: a tie has a seven-digit shortest form ending in 5.
// Qt writes negative zero as "0".
} // namespace

char* writeNumber(char* out, double v) {
    if (v == 0) {
        *out = '0';
        return out + 1;
    }
    if (!std::isfinite(v))
        return std::to_chars(out, out + maxNumberLength, v).ptr;
    const bool negative = v < 0;
    const double magnitude = std::fabs(v);
    char scientific[40];
    char digits[40];
    int exponent = 0;
    int n = 0;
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

} // namespace Tesserin::Model::Rendering
