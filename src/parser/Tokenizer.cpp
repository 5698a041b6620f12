#include "Tokenizer.h"

#include "ParseError.h"

#include <QHash>

#include <cmath>

namespace Tesserin::Parser {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
           c == QLatin1Char('{') || c == QLatin1Char('}');
}

// Tabs and other blanks that do not separate tokens are dropped from them: "x<tab>2" is "x2".
QString withoutWhitespace(const QString& token) {
    qsizetype i = 0;
    while (i < token.size() && !token.at(i).isSpace())
        ++i;
    if (i == token.size())
        return token;
    QString result = token.left(i);
    for (++i; i < token.size(); ++i) {
        if (!token.at(i).isSpace())
            result.append(token.at(i));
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

// The token being read. Its characters are nearly always one unbroken run of the text, so
// they are copied once, when the token ends; only a comment inside a token breaks the run.
class TokenBuffer {
public:
    explicit TokenBuffer(const QChar* text) : text(text) {}

    bool isEmpty() const { return runLength == 0 && pieces.isEmpty(); }
    void append(qsizetype index, qsizetype length = 1) {
        if (runLength > 0 && runStart + runLength != index) {
            pieces.append(text + runStart, runLength);
            runLength = 0;
        }
        if (runLength == 0)
            runStart = index;
        runLength += length;
    }
    QString take() {
        QString result;
        if (pieces.isEmpty()) {
            result = QString(text + runStart, runLength);
        } else {
            pieces.append(text + runStart, runLength);
            result.swap(pieces);
        }
        runLength = 0;
        return result;
    }

private:
    const QChar* text;
    QString pieces;
    qsizetype runStart = 0;
    qsizetype runLength = 0;
};

int fractionPart(const QString& part) {
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

Symbol readNumber(const QString& token, int position) {
    Symbol symbol(position, SymbolKind::Number, token);
    if (token.count(QLatin1Char('/')) == 1) {
        const qsizetype slash = token.indexOf(QLatin1Char('/'));
        const int numerator = fractionPart(token.left(slash));
        const int denominator = fractionPart(token.mid(slash + 1));
        if (numerator == 0 || denominator == 0)
            throw ParseError(QStringLiteral("Invalid fraction found: ") + token, position);
        symbol.doubleValue = double(numerator) / double(denominator);
        return symbol;
    }
    bool ok = false;
    // An integer too large for an int fails here and is read below as a decimal, so that it
    // never wraps; a loop count or depth limit then rejects it as not being an integer.
    const int integer = token.toInt(&ok, 10);
    if (ok) {
        symbol.intValue = integer;
        symbol.isInteger = true;
        return symbol;
    }
    const double value = token.toDouble(&ok);
    // An infinite or NaN literal would poison every state it reaches.
    if (ok && std::isfinite(value)) {
        symbol.doubleValue = value;
        return symbol;
    }
    throw ParseError(QStringLiteral("Invalid symbol found: ") + token, position);
}

Symbol classify(const QString& token, int position) {
    const QString lower = token.toLower();
    if (lower == QLatin1String("rule"))
        return Symbol(position, SymbolKind::RuleKeyword, token);
    if (lower.size() == 1) {
        switch (lower.at(0).unicode()) {
        case '{':
            return Symbol(position, SymbolKind::LeftBracket, token);
        case '>':
            return Symbol(position, SymbolKind::GreaterThan, token);
        case '}':
            return Symbol(position, SymbolKind::RightBracket, token);
        case '*':
            return Symbol(position, SymbolKind::Asterisk, token);
        default:
            break;
        }
    }
    if (lower == QLatin1String("set"))
        return Symbol(position, SymbolKind::SetKeyword, token);
    const QChar first = token.at(0);
    if (first == QLatin1Char('+') || first == QLatin1Char('-') ||
        (first >= QLatin1Char('0') && first <= QLatin1Char('9')))
        return readNumber(token, position);
    const auto keyword = operatorKeywords().constFind(lower);
    if (keyword != operatorKeywords().constEnd())
        return Symbol(position, SymbolKind::Operator, keyword.value());
    return Symbol(position, SymbolKind::Word, lower);
}

} // namespace

Tokenizer::Tokenizer(const QString& input) {
    // The appended space closes a token that runs to the end of the text.
    const QString text = input + QLatin1Char(' ');
    const QChar* data = text.constData();
    const qsizetype size = text.size();

    TokenBuffer token(data);
    int tokenPosition = 0;
    qsizetype carriageReturns = 0; // before the character being visited
    bool inBlockComment = false;
    bool inLineComment = false;

    auto emitToken = [this](const QString& t, int position) {
        symbols.append(classify(t, position));
    };

    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        // The editor counts one character per line break, the text two.
        const int position = int(i - carriageReturns);
        if (c == QLatin1Char('\r')) {
            ++carriageReturns;
            inLineComment = false;
        }
        // Comment markers count everywhere, also inside comments and tokens.
        if (i + 1 < size) {
            const QChar next = data[i + 1];
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                inBlockComment = false;
                ++i;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                inLineComment = true;
                ++i;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                inBlockComment = true;
                ++i;
                continue;
            }
        }
        if (inBlockComment || inLineComment)
            continue;

        if (c == QLatin1Char('[')) {
            if (token.isEmpty())
                tokenPosition = position;
            const qsizetype close = text.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                throw ParseError(QStringLiteral("No matching ']' found for '['"), tokenPosition);
            for (qsizetype j = i + 1; j < close; ++j) {
                if (data[j] == QLatin1Char('\r'))
                    ++carriageReturns;
            }
            token.append(i, close - i + 1);
            emitToken(token.take(), tokenPosition);
            i = close;
            continue;
        }

        if (isSeparator(c)) {
            if (!token.isEmpty()) {
                const QString t = withoutWhitespace(token.take());
                if (!t.isEmpty())
                    emitToken(t, tokenPosition);
            }
            if (c == QLatin1Char('{') || c == QLatin1Char('}'))
                emitToken(c == QLatin1Char('{') ? QStringLiteral("{") : QStringLiteral("}"),
                          position);
            continue;
        }

        if (token.isEmpty())
            tokenPosition = position;
        token.append(i);
    }

    // The closing space falls inside a comment when the last line ends in one ("box//note"):
    // the token before it is still the user's last statement.
    if (!token.isEmpty()) {
        const QString t = withoutWhitespace(token.take());
        if (!t.isEmpty())
            emitToken(t, tokenPosition);
    }
}

Symbol Tokenizer::nextSymbol() {
    if (cursor < symbols.size())
        ++cursor;
    if (cursor < symbols.size())
        return symbols.at(cursor);
    return Symbol::endSymbol();
}

} // namespace Tesserin::Parser
