#include "Tokenizer.h"

#include "ParseError.h"
#include "ScriptNumbers.h"

#include "engine/rules/ScriptHints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace Tesserin::Engine::Language {

namespace {

bool isSeparator(QChar c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'{' || c == u'}';
}

// What a character can do inside a token or a comment, for the ASCII ones; every other
// character is plain and may be a blank.
enum CharacterClass : unsigned char {
    Plain = 0,
    // A separator, or the start of a bracket group or a comment marker.
    Special = 1,
    // Possibly a blank QChar::isSpace reports (a tab or another control blank) and so dropped.
    MayBeBlank = 2,
};

constexpr std::array<unsigned char, 128> asciiClasses = [] {
    std::array<unsigned char, 128> table{};
    for (char16_t c : u" \r\n{}[/*")
        table[c] = Special;
    for (char16_t c : u"\t\v\f")
        table[c] = MayBeBlank;
    return table;
}();

unsigned char classOf(QChar c) {
    return c.unicode() < 128 ? asciiClasses[c.unicode()] : static_cast<unsigned char>(MayBeBlank);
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

struct Keyword {
    QStringView word;
    SymbolKind kind;
    Operator op = Operator::None;
    QStringView longForm = {}; // operators: the text of the symbol
};

// Every keyword, operators' short forms beside their long forms.
constexpr Keyword keywords[] = {
    {u"x", SymbolKind::Operator, Operator::X, u"x"},
    {u"y", SymbolKind::Operator, Operator::Y, u"y"},
    {u"z", SymbolKind::Operator, Operator::Z, u"z"},
    {u"s", SymbolKind::Operator, Operator::Scale, u"s"},
    {u"h", SymbolKind::Operator, Operator::Hue, u"hue"},
    {u"b", SymbolKind::Operator, Operator::Brightness, u"brightness"},
    {u"v", SymbolKind::Operator, Operator::V, u"v"},
    {u"a", SymbolKind::Operator, Operator::Alpha, u"alpha"},
    {u"c", SymbolKind::Operator, Operator::Color, u"color"},
    {u"w", SymbolKind::Operator, Operator::Weight, u"weight"},
    {u"rx", SymbolKind::Operator, Operator::RotateX, u"rx"},
    {u"ry", SymbolKind::Operator, Operator::RotateY, u"ry"},
    {u"rz", SymbolKind::Operator, Operator::RotateZ, u"rz"},
    {u"fx", SymbolKind::Operator, Operator::FlipX, u"fx"},
    {u"fy", SymbolKind::Operator, Operator::FlipY, u"fy"},
    {u"fz", SymbolKind::Operator, Operator::FlipZ, u"fz"},
    {u"md", SymbolKind::Operator, Operator::MaxDepth, u"maxdepth"},
    {u"set", SymbolKind::SetKeyword},
    {u"hue", SymbolKind::Operator, Operator::Hue, u"hue"},
    {u"sat", SymbolKind::Operator, Operator::Saturation, u"sat"},
    {u"rule", SymbolKind::RuleKeyword},
    {u"alpha", SymbolKind::Operator, Operator::Alpha, u"alpha"},
    {u"color", SymbolKind::Operator, Operator::Color, u"color"},
    {u"matrix", SymbolKind::Operator, Operator::Matrix, u"matrix"},
    {u"weight", SymbolKind::Operator, Operator::Weight, u"weight"},
    {u"maxdepth", SymbolKind::Operator, Operator::MaxDepth, u"maxdepth"},
    {u"brightness", SymbolKind::Operator, Operator::Brightness, u"brightness"},
};
constexpr qsizetype longestKeyword = 10;
constexpr int keywordCount = int(std::size(keywords));

// Keywords are found by a hash of their length and three of their characters, which gives
// each of them a slot of its own.
constexpr unsigned keywordHash(const char16_t* word, qsizetype length) {
    return (word[0] + 12u * word[length - 1] + 13u * word[length / 2] + unsigned(length)) & 63u;
}

struct KeywordSlots {
    std::array<signed char, 64> keyword{};
    bool eachHasItsOwn = true;
};

constexpr KeywordSlots keywordSlots = [] {
    KeywordSlots table;
    for (signed char& k : table.keyword)
        k = -1;
    for (int k = 0; k < keywordCount; ++k) {
        signed char& slot =
            table.keyword[keywordHash(keywords[k].word.utf16(), keywords[k].word.size())];
        table.eachHasItsOwn = table.eachHasItsOwn && slot < 0;
        slot = static_cast<signed char>(k);
    }
    return table;
}();
static_assert(keywordSlots.eachHasItsOwn, "two keywords share a hash slot");

// The keyword a lower-case word is, or null.
const Keyword* findKeyword(QStringView lower) {
    const qsizetype length = lower.size();
    if (length == 0 || length > longestKeyword)
        return nullptr;
    const char16_t* text = lower.utf16();
    const int k = keywordSlots.keyword[keywordHash(text, length)];
    if (k < 0 || keywords[k].word.size() != length)
        return nullptr;
    const char16_t* word = keywords[k].word.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        if (word[i] != text[i])
            return nullptr;
    }
    return &keywords[k];
}

// A part of a fraction: an integer, or else zero.
int fractionPart(QStringView part) {
    if (const std::optional<ScriptNumber> number = Detail::readShortNumber(part);
        number && number->isInteger)
        return number->intValue;
    return readInteger(part).value_or(0);
}

void readNumberSymbol(QStringView token, int position, Symbol& symbol) {
    symbol.reset(position, SymbolKind::Number, token);
    std::optional<ScriptNumber> number = Detail::readShortNumber(token);
    if (!number) {
        const char16_t* const end = token.utf16() + token.size();
        const char16_t* const slash = std::find(token.utf16(), end, u'/');
        if (slash != end && std::find(slash + 1, end, u'/') == end) {
            const qsizetype at = slash - token.utf16();
            const int numerator = fractionPart(token.left(at));
            const int denominator = fractionPart(token.mid(at + 1));
            if (numerator == 0 || denominator == 0)
                throw ParseError(QStringLiteral("Invalid fraction found: ") + token.toString(),
                                 position);
            symbol.doubleValue = double(numerator) / double(denominator);
            return;
        }
        // An integer too large for an int is read as a decimal, so that it never wraps; a
        // loop count or depth limit then rejects it as not being an integer.
        number = Detail::readOtherNumber(token);
    }
    if (number && number->isInteger) {
        symbol.intValue = number->intValue;
        symbol.isInteger = true;
        return;
    }
    // Never infinite or NaN: such a literal would poison every state it reaches.
    if (number && std::isfinite(number->doubleValue)) {
        symbol.doubleValue = number->doubleValue;
        return;
    }
    throw ParseError(QStringLiteral("Invalid symbol found: ") + token.toString(), position,
                     Engine::Hints::gluedOperator(token));
}

enum class LetterCase { Lower, AsciiWithCapitals, NonAscii };

// Nearly every token is its own lower case: ASCII without capitals.
LetterCase letterCase(QStringView token) {
    LetterCase result = LetterCase::Lower;
    for (QChar c : token) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return LetterCase::NonAscii;
        if (u >= u'A' && u <= u'Z')
            result = LetterCase::AsciiWithCapitals;
    }
    return result;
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
            return readNumberSymbol(token, position, symbol);
        } catch (const ParseError&) {
            finished = true;
            throw;
        }
    }
    // Keywords keep their written text; every other word is read in lower case.
    if (letterCase(token) != LetterCase::Lower)
        return classifyWordWithCapitals(token, position, symbol);
    if (!isKeyword(token, token, position, symbol))
        symbol.reset(position, SymbolKind::Word, token);
}

// Writes the symbol of the keyword that `lower`, `token` in lower case, is, if any.
bool Tokenizer::isKeyword(QStringView token, QStringView lower, int position, Symbol& symbol) {
    const Keyword* keyword = findKeyword(lower);
    if (!keyword)
        return false;
    if (keyword->kind != SymbolKind::Operator) {
        symbol.reset(position, keyword->kind, token);
        return true;
    }
    symbol.reset(position, SymbolKind::Operator, keyword->longForm);
    symbol.op = keyword->op;
    symbol.shortForm = keyword->word.size() != keyword->longForm.size();
    return true;
}

// A word with capitals or non-ASCII letters: a name's lower case is kept in the copies.
void Tokenizer::classifyWordWithCapitals(QStringView token, int position, Symbol& symbol) {
    if (letterCase(token) == LetterCase::NonAscii) {
        const QString lower = token.toString().toLower();
        if (!isKeyword(token, lower, position, symbol))
            symbol.reset(position, SymbolKind::Word, copies.keep(lower));
        return;
    }
    if (token.size() <= longestKeyword) {
        std::array<char16_t, longestKeyword> lower;
        std::transform(token.utf16(), token.utf16() + token.size(), lower.begin(), toLowerAscii);
        if (isKeyword(token, QStringView(lower.data(), token.size()), position, symbol))
            return;
    }
    symbol.reset(position, SymbolKind::Word, copies.keepLowerAscii(token));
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

// A token put together from pieces or with blanks to drop. What is left of it lives on in
// the tokenizer's copies.
bool Tokenizer::takeJoinedToken(bool keepBlanks, Symbol& symbol) {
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
    if (!joined.isNull())
        view = copies.keep(view);
    classify(view, tokenPosition, symbol);
    return true;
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
        if (!pieces.isEmpty() || (tokenMayHaveBlanks && !keepBlanks))
            return takeJoinedToken(keepBlanks, symbol);
        // Nearly every token: one run of the text, taken as it is.
        tokenMayHaveBlanks = false;
        const QStringView view(data + runStart, runLength);
        runLength = 0;
        if (view.isEmpty())
            return false;
        classify(view, tokenPosition, symbol);
        return true;
    };

    while (index <= size) {
        const qsizetype i = index;
        // Most characters neither end nor start anything: take the whole run of them.
        if (i < size && classOf(data[i]) != Special) {
            qsizetype end = i;
            unsigned char classes = Plain;
            for (; end < size; ++end) {
                const unsigned char cls = classOf(data[end]);
                if (cls == Special)
                    break;
                classes |= cls;
            }
            index = end;
            if (inBlockComment || inLineComment)
                continue;
            if (tokenIsEmpty())
                tokenPosition = int(i - joinedBreaks);
            appendToToken(i, end - i);
            tokenMayHaveBlanks = tokenMayHaveBlanks || classes != Plain;
            // Most tokens end at a space, which does nothing else.
            if (end < size && data[end] == u' ') {
                ++index;
                if (takeToken(false))
                    return true;
            }
            continue;
        }
        const QChar c = i < size ? data[i] : QChar(u' ');
        // A space ends the token, if any, and does nothing else.
        if (c == u' ' && i < size) {
            ++index;
            if (!inBlockComment && !inLineComment && !tokenIsEmpty() && takeToken(false))
                return true;
            continue;
        }
        // A brace with no token before it is a symbol at once.
        if ((c == u'{' || c == u'}') && i < size && !inBlockComment && !inLineComment &&
            tokenIsEmpty()) {
            ++index;
            if (c == u'{')
                symbol.reset(int(i - joinedBreaks), SymbolKind::LeftBracket, u"{");
            else
                symbol.reset(int(i - joinedBreaks), SymbolKind::RightBracket, u"}");
            return true;
        }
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

} // namespace Tesserin::Engine::Language
