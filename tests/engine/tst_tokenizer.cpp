/*
 * Feeds short texts to the tokenizer and compares the symbols, number values and errors it gives
 * with rows written by hand. A small helper reads symbols until the end symbol and writes each
 * with its kind, text and position, so that one comparison covers all three. The functions that
 * read numbers are also called directly and held against Qt's own conversions over many generated
 * texts. A tokenizer is built afresh for each script, since reading moves it forward.
 */
#include "engine/language/ParseError.h"
#include "engine/language/ScriptNumbers.h"
#include "engine/language/Tokenizer.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>

using namespace Tesserin::Engine::Language;

namespace {

// The names are part of the expected rows, so a changed name here breaks those rows. The switch
// has no default, which lets a compiler warn about a kind that was left out; the question mark
// covers values outside the enumeration.
QString kindName(SymbolKind kind) {
    switch (kind) {
    case SymbolKind::None:
        return "None";
    case SymbolKind::LeftBracket:
        return "LeftBracket";
    case SymbolKind::RightBracket:
        return "RightBracket";
    case SymbolKind::GreaterThan:
        return "GreaterThan";
    case SymbolKind::End:
        return "End";
    case SymbolKind::Number:
        return "Number";
    case SymbolKind::Asterisk:
        return "Asterisk";
    case SymbolKind::Word:
        return "Word";
    case SymbolKind::RuleKeyword:
        return "RuleKeyword";
    case SymbolKind::SetKeyword:
        return "SetKeyword";
    case SymbolKind::Operator:
        return "Operator";
    }
    return "?";
}

// Each symbol as "Kind text@position", up to (not including) the end symbol.
QStringList describe(const QString& script) {
    Tokenizer tokenizer(script);
    QStringList result;
    for (Symbol s = tokenizer.nextSymbol(); s.kind != SymbolKind::End; s = tokenizer.nextSymbol())
        result << QString("%1 %2@%3").arg(kindName(s.kind), s.text).arg(s.position);
    return result;
}

// Every string over `alphabet` of up to `length` characters.
QStringList allStrings(const QString& alphabet, int length) {
    // Starts with the empty string and then lengthens the strings of the previous round by one
    // character. "ab" and 2 give 7 strings: the empty one, two of length 1 and four of length 2.
    // The number grows as a power of the alphabet's size, so both arguments must stay small.
    QStringList result{QString()};
    QStringList last{QString()};
    for (int n = 0; n < length; ++n) {
        QStringList longer;
        for (const QString& s : last)
            for (QChar c : alphabet)
                longer << s + c;
        result += longer;
        last = longer;
    }
    return result;
}

// Compares the stored bits, so a difference in the last binary digit counts. The comparison that
// QCOMPARE uses for doubles would let such a difference pass.
bool sameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0; // tells 0 from -0
}

} // namespace

class TestTokenizer : public QObject {
    Q_OBJECT

private slots:
    // Fixes the number behind each kind. A kind inserted in the middle shifts those after it and
    // fails here.
    void symbolKindValues() {
        QCOMPARE(int(SymbolKind::None), 0);
        QCOMPARE(int(SymbolKind::LeftBracket), 1);
        QCOMPARE(int(SymbolKind::RightBracket), 2);
        QCOMPARE(int(SymbolKind::GreaterThan), 3);
        QCOMPARE(int(SymbolKind::End), 4);
        QCOMPARE(int(SymbolKind::Number), 5);
        QCOMPARE(int(SymbolKind::Asterisk), 6);
        QCOMPARE(int(SymbolKind::Word), 7);
        QCOMPARE(int(SymbolKind::RuleKeyword), 8);
        QCOMPARE(int(SymbolKind::SetKeyword), 9);
        QCOMPARE(int(SymbolKind::Operator), 10);
    }

    void symbols_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rule head")
            << "rule R1 {" << QStringList{"RuleKeyword rule@0", "Word r1@5", "LeftBracket {@8"};
        // The two keywords keep the case in which they were written, while names are lowered. R1
        // and r1 therefore become the same name, and code that wants to know a keyword has to look
        // at the kind and not at the text.
        QTest::newRow("keywords in any case, names lower-cased")
            << "Rule SET R1 r1 Box::Shiny"
            << QStringList{"RuleKeyword Rule@0", "SetKeyword SET@5", "Word r1@9", "Word r1@12",
                           "Word box::shiny@15"};
        // The text becomes the long form but the position stays that of the written word: w is one
        // character at 11, and the next symbol follows at 13.
        QTest::newRow("short forms become long forms")
            << "h b a c md w MD"
            << QStringList{"Operator hue@0",      "Operator brightness@2", "Operator alpha@4",
                           "Operator color@6",    "Operator maxdepth@8",   "Operator weight@11",
                           "Operator maxdepth@13"};
        // v is an operator here although the parser has no transformation for it and refuses it
        // later.
        QTest::newRow("operators standing for themselves")
            << "x y z rx ry rz s fx fy fz matrix hue sat brightness v alpha color maxdepth weight"
            << QStringList{"Operator x@0",      "Operator y@2",           "Operator z@4",
                           "Operator rx@6",     "Operator ry@9",          "Operator rz@12",
                           "Operator s@15",     "Operator fx@17",         "Operator fy@20",
                           "Operator fz@23",    "Operator matrix@26",     "Operator hue@33",
                           "Operator sat@37",   "Operator brightness@41", "Operator v@52",
                           "Operator alpha@54", "Operator color@60",      "Operator maxdepth@66",
                           "Operator weight@75"};
        // Positions count the characters of the string and not bytes. Über fills 42 to 45, so the
        // next word is at 47, where UTF-8 bytes would give 48.
        QTest::newRow("capitals and non-ASCII letters")
            << QString::fromUtf8("BRIGHTNESS MaxDepth Hue R1 VeryLongName12 Über ÄB")
            << QStringList{"Operator brightness@0",
                           "Operator maxdepth@11",
                           "Operator hue@20",
                           "Word r1@24",
                           "Word verylongname12@27",
                           QString::fromUtf8("Word über@42"),
                           QString::fromUtf8("Word äb@47")};
        // A keyword or operator must match the whole word. A shared beginning, as in rules or
        // hues, is not enough.
        QTest::newRow("words near keywords are names")
            << "ru rules xx sets hues mx bb"
            << QStringList{"Word ru@0",    "Word rules@3", "Word xx@9", "Word sets@12",
                           "Word hues@17", "Word mx@22",   "Word bb@25"};
        QTest::newRow("single-character symbols")
            << "md 10 > r2 3 * { }"
            << QStringList{"Operator maxdepth@0", "Number 10@3",      "GreaterThan >@6",
                           "Word r2@8",           "Number 3@11",      "Asterisk *@13",
                           "LeftBracket {@15",    "RightBracket }@17"};
        // A digit or a sign starts a number, a point does not: "-.5" is a number while ".5" is a
        // word. The text is kept as written, so the capital in 2E3 survives, unlike capitals in
        // names.
        QTest::newRow("numbers keep their written text")
            << "0.5 +3 -.5 2E3 .5"
            << QStringList{"Number 0.5@0", "Number +3@4", "Number -.5@7", "Number 2E3@11",
                           "Word .5@15"};
        QTest::newRow("braces split without blanks")
            << "{x 1}"
            << QStringList{"LeftBracket {@0", "Operator x@1", "Number 1@3", "RightBracket }@4"};
        QTest::newRow("braces glued to words")
            << "r{box}s"
            << QStringList{"Word r@0", "LeftBracket {@1", "Word box@2", "RightBracket }@5",
                           "Operator s@6"};
        // A tab is dropped without ending the token, so x and 2 join into one word at the position
        // of x. Blanks and line breaks do end a token.
        QTest::newRow("tab does not split") << "x\t2 y" << QStringList{"Word x2@0", "Operator y@4"};
        QTest::newRow("non-ASCII blank is dropped too")
            << QString::fromUtf8("x\u00a02 y\u2003z") << QStringList{"Word x2@0", "Word yz@4"};
        // The tab at 2 is dropped from the text but already fixes the start of the token, although
        // q itself stands at 3.
        QTest::newRow("leading tab counts for the position")
            << "p \tq" << QStringList{"Word p@0", "Word q@2"};
        QTest::newRow("bracket group is one word")
            << "set translation [0 0 -20]"
            << QStringList{"SetKeyword set@0", "Word translation@4", "Word [0 0 -20]@16"};
        // An opening square bracket does not start a new token. The group is added to the text
        // before it, and the blanks inside no longer split.
        QTest::newRow("bracket group keeps the text before it")
            << "x[1 2] y" << QStringList{"Word x[1 2]@0", "Operator y@7"};
        // Inside a group, comment marks and braces are plain text. The line break is stored as two
        // characters yet counts as one: the group ends at 14, so d is at 16 although the stored
        // text is one character longer than the distance suggests.
        QTest::newRow("bracket group ignores comments and separators")
            << "[a // {b}\n/* c] d" << QStringList{"Word [a // {b}\r\n/* c]@0", "Word d@16"};
        QTest::newRow("positions after a line break inside a bracket group")
            << "[1\n2\n3] box" << QStringList{"Word [1\r\n2\r\n3]@0", "Word box@8"};
        // A CRLF pair counts as one character: p is at 0, the break at 1 and q at 2. The next row
        // gives the same positions for a lone LF or CR.
        QTest::newRow("positions after CRLF")
            << "p\r\nq\r\n  r" << QStringList{"Word p@0", "Word q@2", "Word r@6"};
        QTest::newRow("positions after lone LF and CR")
            << "p\nq\rr" << QStringList{"Word p@0", "Word q@2", "Word r@4"};
        QTest::newRow("positions after a multi-line comment")
            << "/* a\r\nb\r\nc */ box\r\nsphere" << QStringList{"Word box@12", "Word sphere@16"};
        QTest::newRow("line comment glued to a token")
            << "box//comment\r\nsphere" << QStringList{"Word box@0", "Word sphere@13"};
        QTest::newRow("token glued to a final line comment is kept")
            << "r1\r\nbox//note" << QStringList{"Word r1@0", "Word box@3"};
        // An unclosed block comment runs to the end of the text and is not an error, unlike an
        // unclosed square bracket.
        QTest::newRow("token before an unclosed block comment is kept")
            << "box/* open" << QStringList{"Word box@0"};
        // The comment is removed without leaving a separator, so the letters on both sides form
        // one word at the position of the first.
        QTest::newRow("block comment inside a token joins it")
            << "a/*c*/b" << QStringList{"Word ab@0"};
        // The two slashes inside the block comment also start a line comment, which stays in force
        // after the block is closed. It hides p at 13 and ends with the line, so q at 15 is the
        // first symbol.
        QTest::newRow("line comment flag outlives the block comment")
            << "/* x // y */ p\r\nq" << QStringList{"Word q@15"};
        QTest::newRow("stray comment end is dropped") << "a*/b" << QStringList{"Word ab@0"};
        QTest::newRow("only comments and blanks") << "  // one\n/* two\n*/\t\n" << QStringList{};
    }
    void symbols() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(script), expected);
    }

    // The tokenizer reads every form of line break itself: unnormalised text gives the same
    // symbols and positions as normalised text.
    void rawLineBreaksReadAsNormalised_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("lone line feeds") << "a\nb\n\n  c";
        QTest::newRow("lone carriage returns") << "a\rb\r\r c // x\rd";
        QTest::newRow("mixed") << "r1 {\r\n x\n}\r/* a\n b */ q";
        QTest::newRow("bracket group over lines") << "set t [1\n2\r3\r\n4] box";
        QTest::newRow("line comment ended by a lone line feed") << "box // c\nsphere";
    }
    void rawLineBreaksReadAsNormalised() {
        QFETCH(QString, script);
        auto symbols = [](const QString& text) {
            Tokenizer tokenizer(text);
            QStringList result;
            for (Symbol s = tokenizer.nextSymbol(); s.kind != SymbolKind::End;
                 s = tokenizer.nextSymbol())
                result << QString("%1 %2@%3").arg(kindName(s.kind), s.text).arg(s.position);
            return result;
        };
        QCOMPARE(symbols(script), describe(script));
    }

    void numberValues_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<double>("doubleValue");
        // A number fills one of the two value fields and leaves the other at 0, so a reader has to
        // look at isInteger first.
        QTest::newRow("integer") << "3" << true << 3 << 0.0;
        QTest::newRow("signed integer") << "+3" << true << 3 << 0.0;
        QTest::newRow("negative integer") << "-12" << true << -12 << 0.0;
        // The written form decides, not the value: 3.0 is a decimal and would be refused where an
        // integer is required.
        QTest::newRow("decimal with zero fraction") << "3.0" << false << 0 << 3.0;
        QTest::newRow("decimal without leading digit") << "-.5" << false << 0 << -0.5;
        QTest::newRow("exponent") << "2e3" << false << 0 << 2000.0;
        // A fraction is divided at once and kept as a decimal, so 1/2 is 0.5. Both parts may carry
        // a sign: +3/-4 gives -0.75.
        QTest::newRow("fraction") << "1/2" << false << 0 << 0.5;
        QTest::newRow("negative fraction") << "-1/4" << false << 0 << -0.25;
        QTest::newRow("signed fraction parts") << "+3/-4" << false << 0 << -0.75;
        QTest::newRow("negative zero integer") << "-0" << true << 0 << 0.0;
        // Nine digits always fit an int, ten may not, since the largest is 2147483647. This row
        // and the next stand on the two sides of that limit.
        QTest::newRow("longest short integer") << "-999999999" << true << -999999999 << 0.0;
        QTest::newRow("shortest long integer") << "1000000000" << true << 1000000000 << 0.0;
        QTest::newRow("short decimal") << "0.95" << false << 0 << 0.95;
        QTest::newRow("decimal without fraction digits") << "+7." << false << 0 << 7.0;
        QTest::newRow("negative zero decimal") << "-0.0" << false << 0 << -0.0;
        // Qt's conversions stop at a NUL, so whatever follows it is not read, slashes included.
        QTest::newRow("NUL ends what is read")
            << QString("9") + QChar(0) + "/1/x" << true << 9 << 0.0;
        QTest::newRow("largest int") << "2147483647" << true << 2147483647 << 0.0;
        QTest::newRow("smallest int") << "-2147483648" << true << int(-2147483648LL) << 0.0;
        // Too large for an int: read as a decimal instead of wrapping around.
        QTest::newRow("int overflow reads as decimal")
            << "2147483648" << false << 0 << 2147483648.0;
        QTest::newRow("huge integer reads as decimal")
            << "-99999999999" << false << 0 << -99999999999.0;
    }
    void numberValues() {
        QFETCH(QString, token);
        Tokenizer tokenizer(token);
        const Symbol s = tokenizer.nextSymbol();
        QCOMPARE(s.kind, SymbolKind::Number);
        // The text stays as written even when part of it was not read, as in the row with the NUL.
        QCOMPARE(s.text, token);
        QTEST(s.isInteger, "isInteger");
        QTEST(s.intValue, "intValue");
        QTEST(s.doubleValue, "doubleValue");
    }

    // The number reader accepts exactly what QString::toInt and toDouble accept, with the
    // same values, bit for bit.
    void numbersReadAsQtDoes() {
        // Eight characters and lengths up to 5 make 37449 strings, the empty one included. They
        // cover the short combinations of signs, points and exponents, valid or not.
        QStringList texts = allStrings("019+-.eE", 5);
        // The fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        // Short decimals, as scripts write them, around the digit count of the direct path.
        for (int i = 0; i < 20000; ++i) {
            QString s = random.bounded(4) == 0 ? "-" : "";
            const int digits = 1 + int(random.bounded(18));
            const int point = int(random.bounded(digits + 1));
            // The point goes before the digit whose index is drawn. Three digits with the point at
            // 1 give a form like 1.23, and 0 gives one like .123. A point equal to the digit count
            // is never met in this loop and is added at the end, as in 123.
            for (int k = 0; k < digits; ++k)
                s += (k == point ? "." : "") + QString::number(random.bounded(10));
            texts << (point == digits ? s + "." : s);
        }
        const QString alphabet = "0123456789+-.eE";
        for (int i = 0; i < 20000; ++i) {
            QString s;
            const int length = 1 + int(random.bounded(40));
            // The first 25 characters are digits, since index 0 to 9 picks just those, and later
            // ones may be anything in the alphabet. Without this nearly all long texts would be
            // refused early and the conversion itself would hardly be tested.
            for (int k = 0; k < length; ++k)
                s += alphabet[int(random.bounded(k < 25 ? 10 : alphabet.size()))];
            if (random.bounded(2))
                s.insert(int(random.bounded(length)), random.bounded(2) ? "." : "e-");
            texts << s;
        }
        // Values at the limits of a double, among them the largest one and the smallest above
        // zero, followed by forms from other notations and digits outside ASCII. The last text has
        // many digits but the value 12, so the length alone cannot decide whether a number fits an
        // int. None of these texts holds a slash; fractions have their rows in numberValues_data.
        texts << "1e-400"
              << "1e-320"
              << "4.9e-324"
              << "2.4e-324"
              << "1.7976931348623157e308"
              << "1.7976931348623159e308"
              << "-0.0"
              << "-0e9"
              << "0.000e-999"
              << "2.2250738585072011e-308" << QString(300, '9') << "1." + QString(400, '3')
              << "0x10"
              << "1_0"
              << "1,5"
              << "+inf"
              << "-nan"
              << "1e5x" << QString::fromUtf8("١٢") << QString::fromUtf8("1²") << "2147483648"
              << "-2147483649"
              << "00000000000012";
        for (const QString& text : std::as_const(texts)) {
            bool intOk = false;
            const int qtInt = text.toInt(&intOk, 10);
            const std::optional<int> integer = Tesserin::Engine::Language::readInteger(text);
            // Acceptance is compared first. The value is read only when both sides accept, so an
            // empty optional is never dereferenced, and what Qt returns for a refused text does
            // not matter.
            QVERIFY2(integer.has_value() == intOk && (!intOk || *integer == qtInt),
                     qPrintable(text));
            bool doubleOk = false;
            const double qtDouble = text.toDouble(&doubleOk);
            const std::optional<double> decimal = Tesserin::Engine::Language::readDecimal(text);
            QVERIFY2(decimal.has_value() == doubleOk &&
                         (!doubleOk || sameDouble(*decimal, qtDouble)),
                     qPrintable(text));
            // Integer first, then decimal, however the reader gets there.
            const std::optional<ScriptNumber> number = Tesserin::Engine::Language::readNumber(text);
            QVERIFY2(number.has_value() == (intOk || doubleOk), qPrintable(text));
            if (number) {
                // A text such as 3 passes both conversions and must come back as an integer. The
                // decimal value counts only when the integer conversion fails.
                QVERIFY2(number->isInteger == intOk, qPrintable(text));
                QVERIFY2(intOk ? number->intValue == qtInt
                               : sameDouble(number->doubleValue, qtDouble),
                         qPrintable(text));
            }
        }
    }

    void errors_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        const QString bracket = "No matching ']' found for '['";
        QTest::newRow("unterminated bracket") << "box [1 2" << bracket << 4;
        // The position is the start of the token, x at 6, and not the bracket at 7. In the row
        // above the bracket starts the token, so the two are the same.
        QTest::newRow("unterminated bracket glued to a token") << "a\nset x[1" << bracket << 6;
        // Both parts of a fraction must be integers other than zero. A zero numerator is refused
        // as well, although its value would be defined.
        QTest::newRow("zero numerator") << "0/5"
                                        << "Invalid fraction found: 0/5" << 0;
        QTest::newRow("zero denominator") << "1/0"
                                          << "Invalid fraction found: 1/0" << 0;
        QTest::newRow("decimal numerator") << "1.5/2"
                                           << "Invalid fraction found: 1.5/2" << 0;
        QTest::newRow("missing denominator") << "x 3/"
                                             << "Invalid fraction found: 3/" << 2;
        // With a second slash the text no longer counts as a fraction, so it gets the general
        // message.
        QTest::newRow("two slashes") << "1/2/3"
                                     << "Invalid symbol found: 1/2/3" << 0;
        // The token starts as a number, so it must be one to its end. There is no way back to
        // splitting it or reading it as a word, and the quoted text keeps its capital.
        QTest::newRow("glued retirement operator") << "md 10>R"
                                                   << "Invalid symbol found: 10>R" << 3;
        QTest::newRow("lone sign") << "x -"
                                   << "Invalid symbol found: -" << 2;
        QTest::newRow("letters after digits") << "box\r\n  1x"
                                              << "Invalid symbol found: 1x" << 6;
        // Values beyond the range of a double are refused instead of becoming infinity, and the
        // names inf and nan are refused too. The numbers that reach the parser are therefore
        // finite.
        QTest::newRow("overflow to infinity") << "1e999"
                                              << "Invalid symbol found: 1e999" << 0;
        QTest::newRow("negative infinity") << "-1e999"
                                           << "Invalid symbol found: -1e999" << 0;
        QTest::newRow("infinity by name") << "+inf"
                                          << "Invalid symbol found: +inf" << 0;
        QTest::newRow("nan by name") << "+nan"
                                     << "Invalid symbol found: +nan" << 0;
        // The unclosed bracket comes later in the text and is not reported, so reading stops at
        // the first error.
        QTest::newRow("first bad token wins") << "1x ["
                                              << "Invalid symbol found: 1x" << 0;
    }
    void errors() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, position);
        try {
            Tokenizer tokenizer(script);
            // No symbol has been taken yet, so the rest is the whole script. The symbols are not
            // needed here, just the error that reading them raises.
            tokenizer.checkRest();
            QFAIL("no ParseError");
        } catch (const ParseError& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.position(), position);
        }
    }

    void endSymbolRepeats() {
        Tokenizer tokenizer("box");
        QCOMPARE(tokenizer.nextSymbol().text, QString("box"));
        // Reading past the end is allowed and gives the same symbol again, so a caller may look
        // ahead without checking first. Its position of -1 is no place in the text and has to be
        // replaced before it is shown to a user.
        for (int i = 0; i < 3; ++i) {
            const Symbol s = tokenizer.nextSymbol();
            QCOMPARE(s.kind, SymbolKind::End);
            QCOMPARE(s.text, QString("#END#"));
            QCOMPARE(s.position, -1);
        }
    }
};

QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
