#include "Tokenizer.h"

#include "ParseError.h"
#include "ScriptNumbers.h"

#include "model/ScriptHints.h"

#include <array>
#include <cmath>

namespace Tesserin::Parser {

namespace {

bool isSeparator(QChar c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'{' || c == u'}';
}

// A character that is part of a token or a comment and has no meaning of its own: no
// separator, bracket group or comment marker starts with it.
bool isPlain(QChar c) {
    static const auto special = [] {
        std::array<bool, 128> table{};
        for (char16_t s : u" \r\n{}[/*")
            table[s] = true;
        return table;
    }();
    return c.unicode() >= 128 || !special[c.unicode()];
}

// Whether QChar::isSpace might hold: a tab, another control blank, or any non-ASCII one.
bool mayBeBlank(QChar c) {
    return c.unicode() >= 128 || (c.unicode() >= 9 && c.unicode() <= 13);
}

bool hasWhitespace(QStringView token) {
    for (QChar c : token) {
        if (c.isSpace())
            return true;
    }
    return false;
}

// Tabs and other blanks that do not separate tokens are dropped from them: "x<tab>2" is "x2".
QString withoutWhitespace(QStringView token) {
    QString result;
    result.reserve(token.size());
    for (QChar c : token) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

struct OperatorWord {
    QStringView word;
    Operator op;
    QStringView longForm; // the text of the symbol
};

// Every operator keyword, short forms beside their long forms.
constexpr OperatorWord operatorWords[] = {
    {u"x", Operator::X, u"x"},
    {u"y", Operator::Y, u"y"},
    {u"z", Operator::Z, u"z"},
    {u"rx", Operator::RotateX, u"rx"},
    {u"ry", Operator::RotateY, u"ry"},
    {u"rz", Operator::RotateZ, u"rz"},
    {u"s", Operator::Scale, u"s"},
    {u"fx", Operator::FlipX, u"fx"},
    {u"fy", Operator::FlipY, u"fy"},
    {u"fz", Operator::FlipZ, u"fz"},
    {u"matrix", Operator::Matrix, u"matrix"},
    {u"hue", Operator::Hue, u"hue"},
    {u"h", Operator::Hue, u"hue"},
    {u"sat", Operator::Saturation, u"sat"},
    {u"brightness", Operator::Brightness, u"brightness"},
    {u"b", Operator::Brightness, u"brightness"},
    {u"v", Operator::V, u"v"},
    {u"alpha", Operator::Alpha, u"alpha"},
    {u"a", Operator::Alpha, u"alpha"},
    {u"color", Operator::Color, u"color"},
    {u"c", Operator::Color, u"color"},
    {u"maxdepth", Operator::MaxDepth, u"maxdepth"},
    {u"md", Operator::MaxDepth, u"maxdepth"},
    {u"weight", Operator::Weight, u"weight"},
    {u"w", Operator::Weight, u"weight"},
};

// The operator a lower-case word names, or null. Most words are rule names longer than any
// short form, and fail on the length alone.
const OperatorWord* findOperator(QStringView lower) {
    if (lower.size() > 10)
        return nullptr;
    for (const OperatorWord& entry : operatorWords) {
        if (entry.word.size() == lower.size() && entry.word == lower)
            return &entry;
    }
    return nullptr;
}

int fractionPart(QStringView part) {
    return readInteger(part).value_or(0);
}

void readNumber(QStringView token, int position, Symbol& symbol) {
    symbol.reset(position, SymbolKind::Number, token);
    const qsizetype slash = token.indexOf(u'/');
    if (slash >= 0 && token.indexOf(u'/', slash + 1) < 0) {
        const int numerator = fractionPart(token.left(slash));
        const int denominator = fractionPart(token.mid(slash + 1));
        if (numerator == 0 || denominator == 0)
            throw ParseError(QStringLiteral("Invalid fraction found: ") + token.toString(),
                             position);
        symbol.doubleValue = double(numerator) / double(denominator);
        return;
    }
    // An integer too large for an int is read as a decimal, so that it never wraps; a loop
    // count or depth limit then rejects it as not being an integer.
    if (const std::optional<int> integer = readInteger(token)) {
        symbol.intValue = *integer;
        symbol.isInteger = true;
        return;
    }
    // Never infinite or NaN: such a literal would poison every state it reaches.
    if (const std::optional<double> value = readDecimal(token); value && std::isfinite(*value)) {
        symbol.doubleValue = *value;
        return;
    }
    throw ParseError(QStringLiteral("Invalid symbol found: ") + token.toString(), position,
                     Model::Hints::gluedOperator(token));
}

// Whether the token is its own lower case: ASCII without capitals, as nearly every token is.
bool isLowerAscii(QStringView token) {
    for (QChar c : token) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z'))
            return false;
    }
    return true;
}

} // namespace

// `token` views the text or `copies`; so does every symbol made from it.
void Tokenizer::classify(QStringView token, int position, Symbol& symbol) {
    if (token.size() == 1) {
        switch (token[0].unicode()) {
        case u'{':
            return symbol.reset(position, SymbolKind::LeftBracket, u"{");
        case u'}':
            return symbol.reset(position, SymbolKind::RightBracket, u"}");
        case u'>':
            return symbol.reset(position, SymbolKind::GreaterThan, token);
        case u'*':
            return symbol.reset(position, SymbolKind::Asterisk, token);
        default:
            break;
        }
    }
    const QChar first = token[0];
    if (first == u'+' || first == u'-' || (first >= u'0' && first <= u'9')) {
        try {
            return readNumber(token, position, symbol);
        } catch (const ParseError&) {
            finished = true;
            throw;
        }
    }
    // Keywords keep their written text; every other word is read in lower case.
    QString lowerCopy;
    QStringView lower = token;
    if (!isLowerAscii(token)) {
        lowerCopy = token.toString().toLower();
        lower = lowerCopy;
    }
    if (lower == QLatin1String("rule"))
        return symbol.reset(position, SymbolKind::RuleKeyword, token);
    if (lower == QLatin1String("set"))
        return symbol.reset(position, SymbolKind::SetKeyword, token);
    if (const OperatorWord* keyword = findOperator(lower)) {
        symbol.reset(position, SymbolKind::Operator, keyword->longForm);
        symbol.op = keyword->op;
        symbol.shortForm = keyword->word != keyword->longForm;
        return;
    }
    symbol.reset(position, SymbolKind::Word, lowerCopy.isNull() ? lower : copies.keep(lower));
}

Tokenizer::Tokenizer(QString script)
    : text(std::move(script)), data(text.constData()), size(text.size()) {}

void Tokenizer::fail(const QString& message, int position) {
    finished = true;
    throw ParseError(message, position);
}

Symbol Tokenizer::nextSymbol() {
    Symbol symbol;
    if (readSymbol(symbol))
        return symbol;
    return Symbol::endSymbol();
}

void Tokenizer::checkRest() {
    Symbol symbol;
    while (readSymbol(symbol)) {
    }
}

// Scans from `index` to the end of the next token. The text is read as if one space
// followed it, so that the last token is always closed.
bool Tokenizer::readSymbol(Symbol& symbol) {
    if (braceWaiting) {
        braceWaiting = false;
        classify(waitingBrace, waitingBracePosition, symbol);
        return true;
    }
    if (finished)
        return false;

    auto tokenIsEmpty = [&] { return runLength == 0 && pieces.isEmpty(); };
    auto appendToToken = [&](qsizetype at, qsizetype length) {
        if (runLength > 0 && runStart + runLength != at) {
            pieces.append(data + runStart, runLength);
            runLength = 0;
        }
        if (runLength == 0)
            runStart = at;
        runLength += length;
    };
    // Ends the token; false when nothing but blanks was in it.
    auto takeToken = [&](bool keepBlanks) {
        QStringView view(data + runStart, runLength);
        QString joined;
        if (!pieces.isEmpty()) {
            pieces.append(view);
            joined.swap(pieces);
            view = joined;
        }
        runLength = 0;
        const bool blanks = tokenMayHaveBlanks;
        tokenMayHaveBlanks = false;
        if (!keepBlanks && blanks && hasWhitespace(view)) {
            joined = withoutWhitespace(view);
            view = joined;
        }
        if (view.isEmpty())
            return false;
        // A token put together from pieces lives on in the tokenizer's copies.
        if (!joined.isNull())
            view = copies.keep(view);
        classify(view, tokenPosition, symbol);
        return true;
    };

    while (index <= size) {
        const qsizetype i = index;
        // Most characters neither end nor start anything: take the whole run of them.
        if (i < size && isPlain(data[i])) {
            qsizetype end = i;
            bool blanks = false;
            for (; end < size && isPlain(data[end]); ++end)
                blanks = blanks || mayBeBlank(data[end]);
            if (!inBlockComment && !inLineComment) {
                if (tokenIsEmpty())
                    tokenPosition = int(i - joinedBreaks);
                appendToToken(i, end - i);
                tokenMayHaveBlanks = tokenMayHaveBlanks || blanks;
            }
            index = end;
            continue;
        }
        const QChar c = i < size ? data[i] : QChar(u' ');
        // The editor counts one character per line break, "\r\n" included.
        const int position = int(i - joinedBreaks);
        if (c == u'\r' || c == u'\n') {
            inLineComment = false;
            if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
                ++joinedBreaks;
        }
        // Comment markers count everywhere, also inside comments and tokens.
        if (i < size) {
            const QChar next = i + 1 < size ? data[i + 1] : QChar(u' ');
            if ((c == u'*' && next == u'/') || (c == u'/' && (next == u'/' || next == u'*'))) {
                if (c == u'*')
                    inBlockComment = false;
                else if (next == u'/')
                    inLineComment = true;
                else
                    inBlockComment = true;
                index += 2;
                continue;
            }
        }
        ++index;
        if (inBlockComment || inLineComment)
            continue;

        if (c == u'[') {
            if (tokenIsEmpty())
                tokenPosition = position;
            qsizetype close = i + 1;
            while (close < size && data[close] != u']')
                ++close;
            if (close >= size)
                fail(QStringLiteral("No matching ']' found for '['"), tokenPosition);
            bool lineBreaks = false;
            for (qsizetype j = i + 1; j < close; ++j) {
                if (data[j] == u'\r' || data[j] == u'\n') {
                    lineBreaks = true;
                    if (data[j] == u'\r' && data[j + 1] == u'\n')
                        ++joinedBreaks;
                }
            }
            index = close + 1;
            if (!lineBreaks) {
                appendToToken(i, close - i + 1);
                return takeToken(true);
            }
            // Inside the group every line break is written "\r\n", whatever the file had.
            if (runLength > 0)
                pieces.append(data + runStart, runLength);
            runLength = 0;
            for (qsizetype j = i; j <= close; ++j) {
                if (data[j] == u'\r' || data[j] == u'\n') {
                    pieces.append(QLatin1String("\r\n"));
                    if (data[j] == u'\r' && data[j + 1] == u'\n')
                        ++j;
                } else {
                    pieces.append(data[j]);
                }
            }
            return takeToken(true);
        }

        if (isSeparator(c)) {
            const bool brace = c == u'{' || c == u'}';
            const bool emitted = !tokenIsEmpty() && takeToken(false);
            if (!brace) {
                if (emitted)
                    return true;
                continue;
            }
            const QStringView braceText = c == u'{' ? QStringView(u"{") : QStringView(u"}");
            if (!emitted) {
                classify(braceText, position, symbol);
                return true;
            }
            waitingBrace = braceText;
            waitingBracePosition = position;
            braceWaiting = true;
            return true;
        }

        if (tokenIsEmpty())
            tokenPosition = position;
        appendToToken(i, 1);
    }

    finished = true;
    // The closing space falls inside a comment when the last line ends in one ("box//note"):
    // the token before it is still the user's last statement.
    return !tokenIsEmpty() && takeToken(false);
}

} // namespace Tesserin::Parser
