/*
 * Runs scripts through `parseScript` and checks the resulting rules, or the message, position and
 * hint of the error thrown. For accepted scripts the rule tree is turned into short text by
 * `describe`, which calls `describeRule` and through it `describeAction`, so that a whole
 * structure can be compared as a list of strings. That text leaves out the numbers inside
 * transformations, which have tests of their own. Parsing and resolving names are separate steps:
 * a script may call unknown rules until `resolveReferences` is called, and the tests on unresolved
 * names depend on that.
 */
#include "base/exceptions/Exception.h"
#include "engine/language/ParseError.h"
#include "engine/language/ParseScript.h"
#include "engine/rules/Action.h"
#include "engine/rules/AmbiguousRule.h"
#include "engine/rules/CustomRule.h"
#include "engine/rules/RuleCollection.h"

#include "../support/LogRecorder.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Tesserin::Engine;
using namespace Tesserin::Engine::Language;
using Tesserin::Base::Exceptions::Exception;

namespace {

// Gives one of three forms: "set key=value", "run a b c" for a run of calls, or loop counts
// followed by a name, as in "3* 2* r1". The order of the tests matters, since the last form uses
// `ruleReference()` without checking it and must be reached only when the action is neither a set
// command nor a run.
QString describeAction(const Action& action) {
    if (action.setCommand())
        return QString("set %1=%2").arg(action.setCommand()->key(), action.setCommand()->value());
    if (!action.callRun().isEmpty()) {
        QStringList called;
        for (const RuleReference* call : action.callRun())
            called << call->referenceName();
        return "run " + called.join(' ');
    }
    QString text;
    // Only the count of each loop is written, so two lists with different transformations look
    // alike here. A plain call has no loops and gives no "1*", which keeps "r1" distinct from "{ x
    // 1 } r1".
    for (const PackedLoop& loop : action.loops())
        text += QString("%1* ").arg(loop.count());
    text += action.ruleReference()->referenceName();
    // The suffix appears only for repeated calls: three calls of q held as one action read "q x3",
    // while a single call reads "q".
    if (action.calls() > 1)
        text += QString(" x%1").arg(action.calls());
    return text;
}

// Defaults are left out: a weight of 1 and a depth of -1, meaning no limit, add nothing. A rule
// with weight 1/4 and depth 5 but no actions reads "r1 w0.25 md5:". A rule that states `w 1`
// therefore gives the same text as one with no weight.
QString describeRule(const CustomRule& rule) {
    QString text = rule.name();
    if (rule.weight() != 1.0)
        text += QString(" w%1").arg(rule.weight());
    if (rule.maxDepth() != -1)
        text += QString(" md%1").arg(rule.maxDepth());
    if (rule.retirementRule())
        text += ">" + rule.retirementRule()->referenceName();
    text += ":";
    for (const Action& action : rule.actions())
        text += " " + describeAction(action) + ";";
    return text;
}

// The user's rules after the built-in ones, in collection order, definitions of an
// ambiguous rule in script order; then the top-level rule.
QStringList describe(const RuleCollection& rules) {
    // The built-in rules drop out because they are neither a `CustomRule` nor an `AmbiguousRule`,
    // so both casts give null. Definitions of an ambiguous rule get a "|" in front, which shows in
    // the expected text that they were merged under one name.
    QStringList result;
    for (Rule* rule : rules.rules()) {
        // The top-level rule is in the collection too. It is skipped here and added after the
        // loop, so it is the last entry wherever the collection holds it, and is not listed twice.
        if (rule == rules.topLevelRule())
            continue;
        if (auto* custom = dynamic_cast<CustomRule*>(rule))
            result << describeRule(*custom);
        else if (auto* ambiguous = dynamic_cast<AmbiguousRule*>(rule))
            for (CustomRule* definition : ambiguous->definitions())
                result << "|" + describeRule(*definition);
    }
    result << describeRule(*rules.topLevelRule());
    return result;
}

// Matrix numbers may differ by up to 1e-6, because the expected ones come from a separate
// conversion of degrees. Colour values involve no such conversion and must match exactly.
bool sameTransformation(const Transformation& a, const Transformation& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.matrix[i] - b.matrix[i]) > 1e-6f)
            return false;
    }
    return a.deltaHue == b.deltaHue && a.scaleSaturation == b.scaleSaturation &&
           a.scaleBrightness == b.scaleBrightness && a.scaleAlpha == b.scaleAlpha &&
           a.absoluteColor == b.absoluteColor;
}

// Pi is cut to eight decimals here. For 90 degrees the result is about 2e-9 off, far below the
// tolerance of `sameTransformation`.
double radians(double degrees) {
    return degrees * 3.14159265 / 180.0;
}

} // namespace

// Lets a `Transformation` travel in a test data column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Transformation)

class TestScriptParser : public QObject {
    Q_OBJECT

private slots:
    void emptyScript_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("nothing") << "";
        QTest::newRow("blanks") << " \n\t\r\n";
        QTest::newRow("comments") << "// one\n/* two\nthree */";
    }
    void emptyScript() {
        QFETCH(QString, script);
        const auto rules = parseScript(script);
        // Seven built-in rules and the top-level rule, which is there even when the script holds
        // no statement. A change in the number of built-in rules changes this value.
        QCOMPARE(rules->rules().size(), 8);
        QVERIFY(rules->topLevelRule()->actions().isEmpty());
    }

    void grammar_data() {
        QTest::addColumn<QString>("script");
        // The expected text is in the notation of `describe`. Names come out in lower case, since
        // the language does not tell R1 from r1.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain call") << "R1" << QStringList{"TopLevelRule: r1;"};
        QTest::newRow("transformation list is one loop")
            << "{ x 1 } R1" << QStringList{"TopLevelRule: 1* r1;"};
        QTest::newRow("two loops")
            << "3 * { x 1 } 2 * { ry 90 } R1" << QStringList{"TopLevelRule: 3* 2* r1;"};
        // The parser keeps the counts as written. It is the walk over the loops that lets a count
        // of zero or below run once, so raising them here would hide what the script said.
        QTest::newRow("zero and negative counts are taken")
            << "0 * { } -2 * { } box" << QStringList{"TopLevelRule: 0* -2* box;"};
        QTest::newRow("class specifier in a call")
            << "box::Shiny" << QStringList{"TopLevelRule: box::shiny;"};
        QTest::newRow("rule body")
            << "rule R1 { box { x 1 } R1 2 * { y 1 } sphere set seed 3 }"
            << QStringList{"r1: box; 1* r1; 2* sphere; set seed=3;", "TopLevelRule:"};
        QTest::newRow("empty rule body") << "rule R1 {}" << QStringList{"r1:", "TopLevelRule:"};
        // Once a second definition arrives, the merged rule stands after r2, although r1 was first
        // in the script. Within it the two definitions keep their order.
        QTest::newRow("same name merges in script order")
            << "rule R1 { box } rule R2 { } rule R1 w 2 { sphere }"
            << QStringList{"r2:", "|r1: box;", "|r1 w2: sphere;", "TopLevelRule:"};
        QTest::newRow("depth limit and retirement")
            << "rule R1 md 10 > R2 { box }" << QStringList{"r1 md10>r2: box;", "TopLevelRule:"};
        // Each modifier overwrites the value set before it: the weight goes from 2 to 1/4, which
        // is 0.25, and the depth from 3 to 5. The short and the long spelling set the same value.
        QTest::newRow("modifiers in any order, later wins")
            << "rule R1 w 2 maxdepth 3 weight 1/4 md 5 { }"
            << QStringList{"r1 w0.25 md5:", "TopLevelRule:"};
        QTest::newRow("weight takes decimals and negatives")
            << "rule R1 w -1.5 { }" << QStringList{"r1 w-1.5:", "TopLevelRule:"};
        QTest::newRow("depth limit without retirement, then weight")
            << "rule R1 md 2 w 3 { }" << QStringList{"r1 w3 md2:", "TopLevelRule:"};
        // The definition between the statements leaves no action behind, so the top-level rule
        // holds just the two calls and the two set commands, in script order.
        QTest::newRow("top-level statements keep their order")
            << "set maxdepth 100 R1 rule R1 { } { s 2 } box set md 7"
            << QStringList{"r1:", "TopLevelRule: set maxdepth=100; r1; 1* box; set maxdepth=7;"};
        // A value is whatever single symbol follows the name, kept as text: "2.50" keeps its last
        // zero, the bracketed vector is one symbol with its blanks, and even "{" is accepted.
        // Whether the value makes sense is not the parser's concern, so bad values show only when
        // the command is carried out.
        QTest::newRow("set values of every kind")
            << "set seed 7 set background #FFF set translation [0 0 -20] set Scale 2.50 "
               "set raytracer::Shadows true set Foo {"
            << QStringList{"TopLevelRule: set seed=7; set background=#fff; "
                           "set translation=[0 0 -20]; set scale=2.50; "
                           "set raytracer::shadows=true; set foo={;"};
        // The end of the input is itself a symbol, written #END#, and the rule of taking one
        // symbol as the value applies to it as well.
        QTest::newRow("set at the end takes the end symbol")
            << "set seed" << QStringList{"TopLevelRule: set seed=#END#;"};
    }
    void grammar() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(*parseScript(script)), expected);
    }

    void transformations_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<Transformation>("expected");
        const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Both orders are built by hand with `combine`. A parser that combined the members from
        // right to left would swap the two results and fail both rows.
        Transformation moveThenTurn = Transformation::translateX(1);
        moveThenTurn.combine(Transformation::rotateY(radians(90)));
        Transformation turnThenMove = Transformation::rotateY(radians(90));
        turnThenMove.combine(Transformation::translateX(1));
        QTest::newRow("empty is identity") << "{ }" << Transformation();
        QTest::newRow("x") << "{ x 2 }" << Transformation::translateX(2);
        // A fraction is read as one number, so -1/2 is -0.5.
        QTest::newRow("y") << "{ y -1/2 }" << Transformation::translateY(-0.5);
        QTest::newRow("z") << "{ z 0.25 }" << Transformation::translateZ(0.25);
        QTest::newRow("rx in degrees") << "{ rx 90 }" << Transformation::rotateX(radians(90));
        QTest::newRow("ry") << "{ ry -45 }" << Transformation::rotateY(radians(-45));
        QTest::newRow("rz") << "{ rz 30.5 }" << Transformation::rotateZ(radians(30.5));
        // One number scales all three axes alike; three numbers give one for each axis. Two are
        // refused, as the error rows show.
        QTest::newRow("s uniform") << "{ s 2 }" << Transformation::scale(2, 2, 2);
        QTest::newRow("s per axis") << "{ s 1 2 3 }" << Transformation::scale(1, 2, 3);
        // The flips take no number and are scalings by -1 on one axis.
        QTest::newRow("fx") << "{ fx }" << Transformation::scale(-1, 1, 1);
        QTest::newRow("fy") << "{ fy }" << Transformation::scale(1, -1, 1);
        QTest::newRow("fz") << "{ fz }" << Transformation::scale(1, 1, -1);
        QTest::newRow("matrix in written order")
            << "{ matrix 1 2 3 4 5 6 7 8 9 }" << Transformation::fromMatrix(m);
        // The colour operators change one value and leave the rest neutral: 0 for the hue, which
        // is added, and 1 for the three factors.
        QTest::newRow("hue") << "{ h 30 }" << Transformation::hsvChange(30, 1, 1, 1);
        QTest::newRow("sat") << "{ sat 0.5 }" << Transformation::hsvChange(0, 0.5f, 1, 1);
        QTest::newRow("brightness") << "{ b 0.7 }" << Transformation::hsvChange(0, 1, 0.7f, 1);
        QTest::newRow("alpha") << "{ a 0.2 }" << Transformation::hsvChange(0, 1, 1, 0.2f);
        QTest::newRow("colour name") << "{ color Blue }" << Transformation::fromColor("blue");
        QTest::newRow("colour hex") << "{ c #00F }" << Transformation::fromColor("#00f");
        QTest::newRow("members combine left to right") << "{ x 1 ry 90 }" << moveThenTurn;
        QTest::newRow("order matters") << "{ ry 90 x 1 }" << turnThenMove;
    }
    void transformations() {
        QFETCH(QString, list);
        QFETCH(Transformation, expected);
        // A rule name has to follow, as a list on its own is an error. However many members the
        // list has, they are folded into one transformation in a single loop with count 1.
        const auto rules = parseScript(list + " box");
        const Action& action = rules->topLevelRule()->actions().at(0);
        QCOMPARE(action.loops().size(), 1);
        QCOMPARE(action.loops().at(0).count(), 1);
        QVERIFY(sameTransformation(action.loops().at(0).transformation(), expected));
    }

    // `describe` shows only the counts, so this checks that each loop holds its own
    // transformation, in the order written, and that the two are not merged into one.
    void loopsKeepTheirTransformations() {
        const auto rules = parseScript("3 * { x 1 } 2 * { ry 90 } r1");
        const Action& action = rules->topLevelRule()->actions().at(0);
        QVERIFY(sameTransformation(action.loops().at(0).transformation(),
                                   Transformation::translateX(1)));
        QVERIFY(sameTransformation(action.loops().at(1).transformation(),
                                   Transformation::rotateY(radians(90))));
    }

    void errors_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // Positions are character offsets from zero and in most rows point at the symbol that the
        // message names.
        QTest::addColumn<int>("position");

        const QString scope = "Unexpected symbol found. At this scope only RULE and SET "
                              "statements are allowed. Found: ";
        QTest::newRow("stray right bracket") << "box }" << scope + "}" << 4;
        QTest::newRow("stray greater-than") << ">" << scope + ">" << 0;
        QTest::newRow("stray asterisk") << "*" << scope + "*" << 0;
        QTest::newRow("operator at top level") << "x 1" << scope + "x" << 0;
        // Line breaks count as characters: the first line takes 0 to 8 and its break 9, the second
        // ends with a break at 15, the third with one at 19, so the stray bracket is at 20.
        QTest::newRow("position after line breaks")
            << "rule R1 {\n  box\n  }\n}" << scope + "}" << 20;

        const QString name = "After rule identifier a rule name is expected. Found: ";
        QTest::newRow("rule without name") << "rule { }" << name + "{" << 5;
        // The end symbol sits just past the last character, so its position is the length of the
        // text, here 4.
        QTest::newRow("rule at the end") << "rule" << name + "#END#" << 4;
        QTest::newRow("keyword as rule name") << "rule set { }" << name + "set" << 5;

        QTest::newRow("modifier list without bracket")
            << "rule R1 R2 {"
            << "After rule modifier list: expected a left bracket. Found: r2" << 8;
        QTest::newRow("modifiers without bracket")
            << "rule R1 md 2 box"
            << "After rule modifier list: expected a left bracket. Found: box" << 13;
        QTest::newRow("unknown modifier")
            << "rule R1 s 2 { }"
            << "In rule modifier list: expected maxdepth or weight. Found: s" << 8;
        QTest::newRow("weight without number")
            << "rule R1 w { }"
            << "Rule modifier 'weight' expected numerical argument. Found: {" << 10;
        const QString depth = "Rule modifier 'maxdepth' expected integer argument. Found: ";
        QTest::newRow("decimal depth") << "rule R1 md 2.5 {" << depth + "2.5" << 11;
        QTest::newRow("fraction depth") << "rule R1 md 1/2 {" << depth + "1/2" << 11;
        // 99999999999 does not fit into an int, whose highest value is 2147483647. It has to be
        // refused as a depth, not cut down to some other number.
        QTest::newRow("depth beyond int")
            << "rule R1 md 99999999999 {" << depth + "99999999999" << 11;
        QTest::newRow("depth missing") << "rule R1 md {" << depth + "{" << 11;
        QTest::newRow("retirement without name")
            << "rule R1 md 3 > { }"
            << "After maxdepth retirement operator a rule name is expected. Found: {" << 15;

        const QString body = "A rule definition must end with a right bracket. Found: ";
        // At the end of the input: the brace that was never closed.
        QTest::newRow("unterminated rule") << "rule R1 { box" << body + "#END#" << 8;
        // Unlike the unclosed rule above, the position here is that of the symbol that does not
        // fit, since the text goes on after the brace.
        QTest::newRow("nested rule") << "rule R1 { rule R2 { } }" << body + "rule" << 10;
        QTest::newRow("operator in body") << "rule R1 { x 1 }" << body + "x" << 10;

        QTest::newRow("list without rule name")
            << "{ x 1 }"
            << "Expected a rule name after the transformation list. Found: #END#" << 7;
        QTest::newRow("list followed by number")
            << "{ x 1 } 3"
            << "Expected a rule name after the transformation list. Found: 3" << 8;
        QTest::newRow("decimal loop count")
            << "2.5 * { x 1 } R1"
            << "Expected an integer count in the transformation loop. Found: 2.5" << 0;
        // 4294967297 is 2^32 + 1, so keeping only its low 32 bits would give a count of 1 and the
        // script would seem to parse well. The row makes sure that the range is checked before the
        // number is narrowed.
        QTest::newRow("loop count beyond int")
            << "box 4294967297 * { x 1 } R1"
            << "Expected an integer count in the transformation loop. Found: 4294967297" << 4;
        QTest::newRow("loop without asterisk")
            << "3 { x 1 } R1"
            << "Expected a '*' after the transformation count. Found: {" << 2;
        QTest::newRow("loop without list")
            << "3 * x 1 R1"
            << "Transformation List: Expected a left bracket. Found: x" << 4;
        // Once a chain has begun with a count, each further list needs a count of its own. The
        // message differs from the one after a list without a count, because only here may another
        // loop follow.
        QTest::newRow("brace list after a loop")
            << "3 * { x 1 } { y 1 } R1"
            << "Expected a rule name or a new loop after the transformation list. Found: {" << 12;
        QTest::newRow("loop at the end")
            << "rule R1 { 2 * { } }"
            << "Expected a rule name or a new loop after the transformation list. Found: }" << 18;
        QTest::newRow("list not closed")
            << "{ x 1 box"
            << "Transformation List: Expected a right bracket or an operator. Found: box" << 6;

        QTest::newRow("setting name missing") << "set"
                                              << "Expected a valid setting name. Found: #END#" << 3;
        // Words that name transformations are keywords everywhere, so "s" cannot name a setting,
        // while a word unknown to the language, such as foo, can.
        QTest::newRow("operator as setting name") << "set s 2"
                                                  << "Expected a valid setting name. Found: s" << 4;
        QTest::newRow("number as setting name") << "set 2 2"
                                                << "Expected a valid setting name. Found: 2" << 4;

        // Raised past the operator: the message names it, the position is the next symbol's.
        QTest::newRow("v is no transformation") << "{ v 1 } R1"
                                                << "Unknown transformation type: v" << 4;
        QTest::newRow("weight is no transformation") << "{ weight 2 } R1"
                                                     << "Unknown transformation type: weight" << 9;
        // The script says "md" but the message gives the full name, as short forms are replaced
        // when the symbol is read. The position is the end of the text, because the operator is
        // already behind.
        QTest::newRow("maxdepth at the end") << "{ md"
                                             << "Unknown transformation type: maxdepth" << 4;

        const struct {
            const char* op;
            const char* message;
        } numeric[] = {
            {"x", "Transformation 'X' (X-axis translation): Expected numerical parameter. "},
            {"y", "Transformation 'Y' (Y-axis translation): Expected numerical parameter. "},
            {"z", "Transformation 'Z' (Z-axis translation): Expected numerical parameter. "},
            {"rx", "Transformation 'RX' (X-axis rotation): Expected numerical parameter. "},
            {"ry", "Transformation 'RY' (Y-axis rotation): Expected numerical parameter. "},
            {"rz", "Transformation 'RZ' (Z-axis rotation): Expected numerical parameter. "},
            {"hue", "Transformation 'hue': Expected numerical parameter. "},
            {"sat", "Transformation 'sat': Expected numerical parameter. "},
            {"brightness", "Transformation 'brightness': Expected numerical parameter. "},
            {"alpha", "Transformation 'alpha': Expected numerical parameter. "},
            {"s", "Transformation 'S' (size): Expected numerical parameter. "},
        };
        // Each operator gets a row with its number left out. The bracket stands where the number
        // should be, so its place is looked up in the script: 4 for "{ x } R1", but 13 for "{
        // brightness } R1".
        for (const auto& n : numeric) {
            const QString script = QString("{ %1 } R1").arg(n.op);
            QTest::newRow(qPrintable(QString("%1 without number").arg(n.op)))
                << script << QString(n.message) + "Found: }" << script.indexOf('}');
        }
        // A second number commits the size to three axes, so the error asks for the third and
        // points at the bracket found in its place.
        QTest::newRow("s with two numbers")
            << "{ s 1 2 } R1"
            << "Transformation 'S' (size): Expected third numerical parameter. Found: }" << 8;
        QTest::newRow("matrix with eight numbers")
            << "{ matrix 1 2 3 4 5 6 7 8 } R1"
            << "Transformation 'matrix': Expected nine (9) parameters. Found: }" << 25;
        QTest::newRow("unknown colour")
            << "{ color bluish } box"
            << "Transformation 'color': Expected a valid color. Found: bluish" << 8;
        QTest::newRow("number as colour")
            << "{ color 12 } box"
            << "Transformation 'color': Expected a valid color. Found: 12" << 8;
        // Symbols reach the parser as they are read; a bad token after the first error is
        // still the one reported, as when the whole text was read first.
        QTest::newRow("bad token after a parse error") << "} box\n1x"
                                                       << "Invalid symbol found: 1x" << 6;
        // The redefinition of box is refused first, yet the invalid symbol at 13 is the error that
        // must come out. The rest of the text therefore has to be read before the first error is
        // passed on.
        QTest::newRow("bad token after a refused rule") << "rule box { } 1x"
                                                        << "Invalid symbol found: 1x" << 13;
    }
    void errors() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, position);
        // Reaching `QFAIL` means that the script was accepted. Only a `ParseError` is caught, so
        // an error of another kind leaves the function and fails the test as well.
        try {
            parseScript(script);
            QFAIL("no ParseError");
        } catch (const ParseError& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.position(), position);
        }
    }

    // Errors that users often meet carry a hint on how to fix them; the message stays.
    void hints_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        // The first gap takes the short form as the user wrote it, in lower case, and the second
        // its full name. The message holds only the full name, such as alpha for "a", which the
        // user may not find in the script.
        const QString shortFor =
            "'%1' is short for the transformation '%2'; rule names cannot be transformation names";
        QTest::newRow("short form as a rule name")
            << "rule a { box }"
            << "After rule identifier a rule name is expected. Found: alpha" << 5
            << shortFor.arg("a", "alpha");
        QTest::newRow("short form written in capitals")
            << "rule MD { box }"
            << "After rule identifier a rule name is expected. Found: maxdepth" << 5
            << shortFor.arg("md", "maxdepth");
        QTest::newRow("keyword called at top level")
            << "box\nc"
            << "Unexpected symbol found. At this scope only RULE and SET statements are allowed. "
               "Found: color"
            << 4 << shortFor.arg("c", "color");
        // "s" has no longer name that it stands for, so the hint uses the other wording.
        QTest::newRow("keyword called after a list")
            << "{ x 1 } s"
            << "Expected a rule name after the transformation list. Found: s" << 8
            << "'s' is a transformation; rule names cannot be transformation names";
        QTest::newRow("keyword called in a rule body")
            << "rule r { box b }"
            << "A rule definition must end with a right bracket. Found: brightness" << 13
            << shortFor.arg("b", "brightness");
        QTest::newRow("keyword as retirement rule")
            << "rule r md 2 > w { }"
            << "After maxdepth retirement operator a rule name is expected. Found: weight" << 14
            << shortFor.arg("w", "weight");
        const QString asterisk = "write '*' apart from its neighbours, as in '3 * { x 1 } box'";
        const QString greater = "write '>' apart from its neighbours, as in 'md 10 > leaf'";
        // A count with an asterisk attached is read as one symbol and is neither a number nor an
        // operator. The error therefore comes from reading the symbol, before any loop is
        // recognised.
        QTest::newRow("asterisk glued to the count") << "3*{ x 1 } box"
                                                     << "Invalid symbol found: 3*" << 0 << asterisk;
        QTest::newRow("asterisk glued on both sides")
            << "box 3*{x 1} box"
            << "Invalid symbol found: 3*" << 4 << asterisk;
        QTest::newRow("retirement glued to the depth")
            << "rule r md 10> leaf { }"
            << "Invalid symbol found: 10>" << 10 << greater;
        // With the sign in front, ">leaf" passes as a symbol and is refused only where a left
        // bracket is expected. The message thus differs from the row above, while the hint is the
        // same.
        QTest::newRow("retirement glued to the rule")
            << "rule r md 10 >leaf { }"
            << "After rule modifier list: expected a left bracket. Found: >leaf" << 13 << greater;
        QTest::newRow("loop after a list")
            << "{ x 1 } 3 * { y 1 } box"
            << "Expected a rule name after the transformation list. Found: 3" << 8
            << "write '1 * { … }' before a loop that follows a transformation list";
        QTest::newRow("list after a loop")
            << "2 * { x 1 } { y 1 } box"
            << "Expected a rule name or a new loop after the transformation list. Found: {" << 12
            << "write '1 *' before a transformation list that follows a loop, as in "
               "'3 * { x 1 } 1 * { y 1 } box'";
        QTest::newRow("list after a list")
            << "{ x 1 } { y 1 } box"
            << "Expected a rule name after the transformation list. Found: {" << 8
            << "write '1 *' before each transformation list of a chain, as in "
               "'1 * { x 1 } 1 * { y 1 } box'";
        // The first rule is closed, so the hint has to name the second. Its text takes offsets 0
        // to 17 with the line break, which puts the open brace of tree at 18 + 15 = 33.
        QTest::newRow("unclosed rule, at its brace")
            << "rule leaf { box }\nrule tree md 3 {\n  box\n  { x 1 } tree\n"
            << "A rule definition must end with a right bracket. Found: #END#" << 33
            << "the '{' of rule 'tree' is never closed: end the rule with '}'";
        // An empty text means that no hint is given, which keeps hints from being attached to
        // every error with the same message.
        QTest::newRow("no hint for a plain mistake")
            << "{ x 1 } }"
            << "Expected a rule name after the transformation list. Found: }" << 8 << "";
    }
    void hints() {
        QFETCH(QString, script);
        try {
            parseScript(script);
            QFAIL("no ParseError");
        } catch (const ParseError& e) {
            QTEST(e.message(), "message");
            QTEST(e.position(), "position");
            QTEST(e.hint(), "hint");
        }
    }

    // Names and set commands keep the position of their symbol for later errors.
    void positionsAreKept() {
        const auto rules =
            parseScript("rule r md 2 > stop {\n  box\n  set seed 3\n}\n{ x 1 } r 2 * { } r");
        // The cast is not checked. It holds because r is the only rule that the script defines and
        // defined rules go to the end of the collection, after the top-level rule.
        const auto* r = static_cast<const CustomRule*>(rules->rules().last());
        // The retirement rule stop is not defined anywhere, which is fine because the names are
        // not resolved in this test.
        QCOMPARE(r->retirementRule()->position, 14);
        QCOMPARE(r->actions()[0].ruleReference()->position, 23);
        // A set command is placed at its setting name, not at the word set, which starts four
        // characters earlier at 29.
        QCOMPARE(r->actions()[1].setCommand()->position, 33);
        const auto top = rules->topLevelRule()->actions();
        // Calls with loops are placed at the rule name: the list starts at 42, but the error
        // should point at r, at 50.
        QCOMPARE(top[0].ruleReference()->position, 50);
        QCOMPARE(top[1].ruleReference()->position, 60);
    }

    // A plain call repeated right after itself is kept as one action made so many times, at
    // the first call's position; a loop list written again right after itself is kept once.
    void repeatsAreKeptOnce() {
        const auto rules = parseScript("q q q r q { x 1 } q { x 1 } q { x 2 } q\n"
                                       "rule q { box box }\nrule r { }");
        const auto top = rules->topLevelRule()->actions();
        QStringList described;
        for (const Action& action : top)
            described << describeAction(action);
        // Calls with a transformation list stay separate actions even when their lists are the
        // same; only plain calls are counted together. The r between the calls of q also ends the
        // first group, so the q at 8 starts a new one.
        QCOMPARE(described, QStringList({"q x3", "r", "q", "1* q", "1* q", "1* q"}));
        QCOMPARE(top[0].ruleReference()->position, 0);
        QCOMPARE(top[2].ruleReference()->position, 8);
        // The addresses are compared, not the numbers: the two actions written with { x 1 } must
        // point at one stored loop, while { x 2 } has to have its own.
        QCOMPARE(&top[3].loops()[0], &top[4].loops()[0]);
        QVERIFY(&top[4].loops()[0] != &top[5].loops()[0]);
        // q and r are the last two rules in the collection, in the order of their definitions, so
        // q is the one before the last.
        const auto* q = static_cast<const CustomRule*>(rules->rules()[rules->rules().size() - 2]);
        QCOMPARE(describeRule(*q), QString("q: box x2;"));
    }

    // A long run of plain calls of several rules is kept as one run, in order; the same call
    // four times or more in a row is held as one action that counts them.
    void longRunsOfCallsAreKeptInOrder() {
        // Thirty rounds of three names make 90 calls. No name follows itself, so none of them can
        // be folded by counting.
        const QString run = QString("fa fi fo ").repeated(30);
        const auto rules = parseScript(run + "q q q q q " + run +
                                       "fa\n"
                                       "rule fa { } rule fi { } rule fo { } rule q { }");
        QStringList described;
        for (const Action& action : rules->topLevelRule()->actions())
            described << describeAction(action);
        // The text is trimmed because each round ends with a blank, while joined names have none
        // at the end. The five calls of q split the runs, and the single fa at the end joins the
        // second one, making it 91 calls long.
        const QString expected = "run " + run.trimmed();
        QCOMPARE(described, QStringList({expected, "q x5", expected + " fa"}));
        // The names in a run are resolved like those of single calls, so each reference must
        // afterwards lead to the rule whose name it holds.
        rules->resolveReferences();
        for (const RuleReference* call : rules->topLevelRule()->actions()[0].callRun())
            QCOMPARE(call->rule->name(), call->referenceName());
    }

    // An unknown name in a long run is reported at its first call.
    void unknownNameInARunPointsAtItsFirstCall() {
        // Forty rounds of six characters make 240, so the first zz is at 240 and the second at
        // 246. Parsing accepts both; the error comes from `resolveReferences`, which has to keep
        // the earlier position.
        const QString run = QString("fa fi ").repeated(40);
        try {
            parseScript(run + "zz fa zz " + run + "rule fa { } rule fi { }")->resolveReferences();
            QFAIL("no Exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QString("Unable to resolve rule: zz"));
            QCOMPARE(e.position(), int(run.size()));
        }
    }

    // The collection's own errors keep their message and kind, and point at the rule's name.
    void collectionErrorsPointAtTheName() {
        try {
            parseScript("rule r1 { } rule box { sphere }");
            QFAIL("no Exception");
        } catch (const ParseError&) {
            // `ParseError` is a kind of `Exception`, so its handler has to come first; after the
            // other one it would not be reached and the wrong kind would go unnoticed.
            QFAIL("a collection error became a ParseError");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QString("A primitive rule already exists with the name: "
                                          "'box'. New definitions can not merged."));
            // The position is that of the name box, not of the word rule before it, which is at
            // 12.
            QCOMPARE(e.position(), 17);
            QCOMPARE(e.hint(),
                     QString("'box' is a built-in primitive; give the rule another name"));
        }
    }

    void examplesParseAndResolve() {
        // The folder is found through a macro set by the build, so the test does not depend on the
        // directory it is started from.
        const QString root = QStringLiteral(TESSERIN_SOURCE_ROOT) + "/Examples";
        QDirIterator it(root, {"*.vn"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        LogRecorder log;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString text = QString::fromUtf8(file.readAll());
            try {
                // Resolving is part of the check, since a call of an undefined rule gets through
                // the parser without an error.
                auto rules = parseScript(text);
                rules->resolveReferences();
            } catch (const ParseError& e) {
                QFAIL(qPrintable(
                    QString("%1 at %2: %3").arg(path).arg(e.position()).arg(e.message())));
            } catch (const Exception& e) {
                QFAIL(qPrintable(QString("%1: %2").arg(path, e.message())));
            }
            ++count;
        }
        // With no script found, the loop has checked nothing, so the test is reported as skipped
        // and not as passed. A missing folder ends here too, because the iterator then finds no
        // files.
        if (count == 0)
            QSKIP("no example scripts yet");
    }
};

QTEST_GUILESS_MAIN(TestScriptParser)
#include "tst_scriptparser.moc"
