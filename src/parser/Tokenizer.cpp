#include "Tokenizer.h"

#include "ParseError.h"
#include "ScriptNumbers.h"

#include "model/ScriptHints.h"

#include <QHash>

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

// The operator keywords, with the short forms mapped to the long ones.
const QHash<QString, QString>& operatorKeywords() {
    static const QHash<QString, QString> keywords = [] {
        QHash<QString, QString> k;
        for (const char* word :
             {"x", "y", "z", "rx", "ry", "rz", "s", "fx", "fy", "fz", "matrix", "hue", "sat",
              "brightness", "v", "alpha", "color", "maxdepth", "weight"})
            k.insert(QLatin1String(word), QLatin1String(word));
        k.insert(QStringLiteral("h"), QStringLiteral("hue"));
        k.insert(QStringLiteral("b"), QStringLiteral("brightness"));
        k.insert(QStringLiteral("a"), QStringLiteral("alpha"));
        k.insert(QStringLiteral("c"), QStringLiteral("color"));
        k.insert(QStringLiteral("md"), QStringLiteral("maxdepth"));
        k.insert(QStringLiteral("w"), QStringLiteral("weight"));
        return k;
    }();
    return keywords;
}

int fractionPart(QStringView part) {
    return readInteger(part).value_or(0);
}

Symbol readNumber(QStringView token, int position) {
    Symbol symbol(position, SymbolKind::Number, token.toString());
    const qsizetype slash = token.indexOf(u'/');
    if (slash >= 0 && token.indexOf(u'/', slash + 1) < 0) {
        const int numerator = fractionPart(token.left(slash));
        const int denominator = fractionPart(token.mid(slash + 1));
        if (numerator == 0 || denominator == 0)
            throw ParseError(QStringLiteral("Invalid fraction found: ") + symbol.text, position);
        symbol.doubleValue = double(numerator) / double(denominator);
        return symbol;
    }
    // An integer too large for an int is read as a decimal, so that it never wraps; a loop
    // count or depth limit then rejects it as not being an integer.
    if (const std::optional<int> integer = readInteger(token)) {
        symbol.intValue = *integer;
        symbol.isInteger = true;
        return symbol;
    }
    // Never infinite or NaN: such a literal would poison every state it reaches.
    if (const std::optional<double> value = readDecimal(token); value && std::isfinite(*value)) {
        symbol.doubleValue = *value;
        return symbol;
    }
    throw ParseError(QStringLiteral("Invalid symbol found: ") + symbol.text, position,
                     Model::Hints::gluedOperator(token));
}

// The token in lower case; ASCII (nearly every token) without Unicode tables.
QString lowerCase(QStringView token) {
    bool ascii = true;
    for (QChar c : token)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii)
        return token.toString().toLower();
    QString lower(token.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (QChar c : token) {
        const char16_t u = c.unicode();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return lower;
}

Symbol classify(QStringView token, int position) {
    static const QString braces[] = {QStringLiteral("{"), QStringLiteral("}")};
    if (token.size() == 1) {
        switch (token[0].unicode()) {
        case u'{':
            return Symbol(position, SymbolKind::LeftBracket, braces[0]);
        case u'}':
            return Symbol(position, SymbolKind::RightBracket, braces[1]);
        case u'>':
            return Symbol(position, SymbolKind::GreaterThan, token.toString());
        case u'*':
            return Symbol(position, SymbolKind::Asterisk, token.toString());
        default:
            break;
        }
    }
    const QChar first = token[0];
    if (first == u'+' || first == u'-' || (first >= u'0' && first <= u'9'))
        return readNumber(token, position);
    const QString lower = lowerCase(token);
    if (lower == QLatin1String("rule"))
        return Symbol(position, SymbolKind::RuleKeyword, token.toString());
    if (lower == QLatin1String("set"))
        return Symbol(position, SymbolKind::SetKeyword, token.toString());
    const auto keyword = operatorKeywords().constFind(lower);
    if (keyword != operatorKeywords().constEnd()) {
        Symbol symbol(position, SymbolKind::Operator, keyword.value());
        symbol.shortForm = lower != keyword.value();
        return symbol;
    }
    return Symbol(position, SymbolKind::Word, lower);
}

} // namespace

Tokenizer::Tokenizer(QString script)
    : text(std::move(script)), data(text.constData()), size(text.size()),
      leftBracket(classify(u"{", 0)), rightBracket(classify(u"}", 0)) {}

void Tokenizer::fail(const QString& message, int position) {
    finished = true;
    throw ParseError(message, position);
}

Symbol Tokenizer::classified(QStringView token, int position, const QString* owned) {
    if (const Symbol* known = this->known.find(token)) {
        Symbol symbol = *known;
        symbol.position = position;
        return symbol;
    }
    Symbol symbol;
    try {
        symbol = classify(token, position);
    } catch (const ParseError&) {
        finished = true;
        throw;
    }
    if (owned) {
        ownedKeys.push_back(*owned);
        token = ownedKeys.back();
    }
    known.insert(token, symbol);
    return symbol;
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
        symbol = std::move(waitingBrace);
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
        symbol = classified(view, tokenPosition, joined.isNull() ? nullptr : &joined);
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
            Symbol braceSymbol = c == u'{' ? leftBracket : rightBracket;
            braceSymbol.position = position;
            if (!emitted) {
                symbol = std::move(braceSymbol);
                return true;
            }
            waitingBrace = std::move(braceSymbol);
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
