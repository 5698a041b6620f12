/*
 * Splits an output name at its number field into the text before and after it, and builds each
 * name by setting a padded number between the two. parse must succeed before name is called: it
 * resets the earlier pattern at once, so a failed call leaves only what was read up to the fault.
 */
#include "NamePattern.h"

namespace Tesserin::Export::Picture {

namespace {

constexpr int widestField = 32;

// Only ASCII digits make a width: other scripts' digits would be taken by QChar::isDigit.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool NamePattern::parse(const QString& pattern, QString& error) {
    before.clear();
    after.clear();
    width = 0;
    zeroPadded = false;
    bool found = false;
    // Plain text goes to before until the field is found, then to after.
    QString* text = &before;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) {
            text->append(pattern[i]);
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('%')) {
            text->append(QLatin1Char('%'));
            ++i;
            continue;
        }
        qsizetype at = i + 1;
        // Only the first zero is the flag; in %004d the second one is a leading digit of the width
        // 4.
        bool zero = false;
        if (at < pattern.size() && pattern[at] == QLatin1Char('0')) {
            zero = true;
            ++at;
        }
        int fieldWidth = 0;
        // Stopping once the width passes widestField keeps it from overflowing: it reaches 329 at
        // most.
        while (at < pattern.size() && isAsciiDigit(pattern[at]) && fieldWidth <= widestField)
            fieldWidth = fieldWidth * 10 + (pattern[at++].unicode() - '0');
        if (at >= pattern.size() || pattern[at] != QLatin1Char('d') || fieldWidth > widestField) {
            error = QStringLiteral("the output name '") + pattern +
                    QStringLiteral("' has a '%' that is not a number field like %d or %04d "
                                   "(write %% for a plain %).");
            return false;
        }
        if (found) {
            error = QStringLiteral("the output name '") + pattern +
                    QStringLiteral("' has more than one number field.");
            return false;
        }
        found = true;
        zeroPadded = zero;
        width = fieldWidth;
        text = &after;
        // Rests on the 'd'; the loop's own step moves past it.
        i = at;
    }
    if (!found) {
        error = QStringLiteral("the output name '") + pattern +
                QStringLiteral("' needs a number field like %d or %04d, one picture a number.");
        return false;
    }
    return true;
}

QString NamePattern::name(int number) const {
    // As printf pads: the sign first, then zeros up to the width.
    const bool negative = number < 0;
    // Widened first, because the lowest int has no positive counterpart in an int.
    QString digits = QString::number(qAbs(qint64(number)));
    const int signWidth = negative ? 1 : 0;
    // The sign takes one place of the width: -5 with %04d is filled to 005 and becomes -005, while
    // %4d leaves the filling to the spaces below.
    if (zeroPadded)
        digits = digits.rightJustified(width - signWidth, QLatin1Char('0'));
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return before + digits.rightJustified(width, QLatin1Char(' ')) + after;
}

} // namespace Tesserin::Export::Picture
