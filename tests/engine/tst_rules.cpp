/*
 * Runs short scripts and hand-made rules through the builder and checks the calls that reach a
 * recording sink, the object count and the log lines. A script usually goes into a ScriptBuild,
 * whose renderer, log and builder are read once it is constructed. Tests that need the rule
 * objects, a chosen seed or a second build call parseScript and drive a Builder themselves. The
 * expected numbers come from the unit cube with its corner at the origin and its centre at (0.5,
 * 0.5, 0.5), moved by the transformations in the script.
 */
#include "engine/build/Random.h"
#include "engine/rules/AmbiguousRule.h"

#include "ModelFixture.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tesserin::Engine;
using Tesserin::Base::Math::Float3;

namespace {

// Compared with the logged text, so it has to match the builder's wording exactly; %1 takes the
// name of the rule at which the chain closes.
const QString retireCycleWarning = QStringLiteral(
    "The retirement rules of '%1' lead back to it: nothing is drawn where that chain would "
    "repeat.");
// Has no placeholder, so one count covers the warning whichever primitive or rule set it off.
const QString nonFiniteWarning =
    QStringLiteral("Some primitives were not drawn: their position or size is too large for the "
                   "numbers used (for example after 's 1e39').");

// The seed whose first draw is r: the draw is bits 16..30 of the next state, so take the
// state r << 16 and run the generator's step backwards.
int seedFor(int r) {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, as the generator's step needs. An odd
    // multiplier has an inverse under that modulus, which is what makes the step reversible.
    const std::uint32_t a = 214013u;
    std::uint32_t inverse = a; // Newton's iteration doubles the correct low bits each step
    // An odd number is its own inverse modulo 8, so the start value already has 3 correct bits.
    // The steps raise that to 6, 12, 24 and 48, so all 32 bits are right by the fourth and the
    // fifth changes nothing.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    // Undoes next = state * 214013 + 2531011: subtract the increment first, then multiply by the
    // inverse. r has to lie in 0..32767, because bit 31 of the state is not part of the draw and a
    // larger r could not come back.
    return int(((std::uint32_t(r) << 16) - 2531011u) * inverse);
}

// Flattens the first vector of each matching call into three floats, in call order, so both the
// positions and the order of drawing can be compared. The list size divided by 3 is the number of
// calls.
QList<float> drawnBases(const RecordingSink& r, const QString& op = QStringLiteral("drawBox")) {
    QList<float> list;
    for (const RecordedCall& c : r.named(op))
        list << c.vectors[0].x << c.vectors[0].y << c.vectors[0].z;
    return list;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The names and types given to QFETCH must therefore match the addColumn calls.
class TestRules : public QObject {
    Q_OBJECT
private slots:
    void primitives_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("draw"); // empty: no draw call
        // The call's vectors laid end to end, three floats each. For a box or grid that is the
        // base corner followed by the three edge vectors.
        QTest::addColumn<QList<float>>("points");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("cls");

        // Under { x 2 s 2 } the unit cube spans (1.5, -0.5, -0.5) to (3.5, 1.5, 1.5).
        const QList<float> cube{1.5f, -0.5f, -0.5f, 2, 0, 0, 0, 2, 0, 0, 0, 2};
        QTest::newRow("box") << "{ x 2 s 2 } box"
                             << "drawBox" << cube << 0.0 << "";
        QTest::newRow("grid") << "{ x 2 s 2 } grid"
                              << "drawGrid" << cube << 0.0 << "";
        QTest::newRow("box with class") << "{ x 2 s 2 } box::shiny"
                                        << "drawBox" << cube << 0.0 << "shiny";
        // Scaling keeps the cube's centre in place, so only x 2 moves it, from 0.5 to 2.5. The
        // radius is half the scaled edge: 0.5 * 2 = 1.
        QTest::newRow("sphere") << "{ x 2 s 2 } sphere"
                                << "drawSphere" << QList<float>{2.5f, 0.5f, 0.5f} << 1.0 << "";
        // With different scales per axis the z scale alone sets the radius: 0.5 * 4 = 2 here,
        // while a 4 on the x axis in the next row leaves it at 0.5.
        QTest::newRow("sphere radius follows z")
            << "{ s 1 1 4 } sphere"
            << "drawSphere" << QList<float>{0.5f, 0.5f, 0.5f} << 2.0 << "";
        QTest::newRow("sphere radius ignores x")
            << "{ s 4 1 1 } sphere"
            << "drawSphere" << QList<float>{0.5f, 0.5f, 0.5f} << 0.5 << "";
        QTest::newRow("dot") << "{ x 2 s 2 } dot::d"
                             << "drawDot" << QList<float>{2.5f, 0.5f, 0.5f} << 0.0 << "d";
        // A line runs along the frame's x direction through the middle of its y and z extent, so
        // it goes from x 1.5 to 3.5 at y and z 0.5.
        QTest::newRow("line") << "{ x 2 s 2 } line"
                              << "drawLine" << QList<float>{1.5f, 0.5f, 0.5f, 3.5f, 0.5f, 0.5f}
                              << 0.0 << "";
        // The loop starts in the top-level frame: the band spans from it to the new frame.
        QTest::newRow("mesh after a loop")
            << "{ x 2 s 2 } mesh"
            << "drawMesh"
            << QList<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1.5f, -0.5f, -0.5f, 2, 0, 0, 0, 2, 0} << 0.0
            << "";
        // Without a loop there is no earlier frame to span from, so the mesh is counted and its
        // colour set, but nothing is drawn and a log line tells of it.
        QTest::newRow("mesh without previous frame") << "mesh"
                                                     << "" << QList<float>{} << 0.0 << "";
        // A cylinder is accepted by the parser and counted as an object, but the sink gets only
        // its colour and alpha.
        QTest::newRow("cylinder") << "{ x 2 s 2 } cylinder"
                                  << "" << QList<float>{} << 0.0 << "";
    }
    void primitives() {
        QFETCH(QString, script);
        QFETCH(QString, draw);
        QFETCH(QList<float>, points);
        QFETCH(double, number);
        QFETCH(QString, cls);

        ScriptBuild b(script);
        QCOMPARE(b.builder.objectCount(), 1);
        // Colour and alpha are sent even when no draw follows, so they are expected in every row.
        QStringList expected{QStringLiteral("setColor"), QStringLiteral("setAlpha")};
        if (!draw.isEmpty())
            expected << draw;
        QCOMPARE(b.renderer.names(), expected);
        // Checks both directions: the message must appear for the bare mesh script and must be
        // absent in every other row.
        QCOMPARE(b.log.contains(QStringLiteral("No prev")), script == QLatin1String("mesh"));
        if (draw.isEmpty())
            return;
        // The names have already been found equal to the expected list, so the last call is known
        // to be the draw.
        const RecordedCall& call = b.renderer.calls.last();
        QVERIFY(fuzzyEqual(flatten(call.vectors), points));
        QCOMPARE(call.number, number);
        QCOMPARE(call.text, cls);
    }

    void colourAndAlphaPrecedeTheDraw() {
        ScriptBuild b(QStringLiteral("{ hue 120 alpha 0.5 } box"));
        // Hue 120 is pure green, so the colour reaches the sink as RGB (0, 1, 0). The indices 0
        // and 1 also fix the order, colour before alpha.
        QCOMPARE(b.renderer.calls[0].vectors[0], Float3(0, 1, 0));
        QCOMPARE(b.renderer.calls[1].number, 0.5);
    }

    void unknownPrimitiveCountsAndDrawsNothing() {
        // Must exist before the rule is constructed, because the message it looks for is logged by
        // the constructor.
        LogRecorder log;
        auto* odd = new PrimitiveRule(PrimitiveType(42));
        QVERIFY(log.contains(QStringLiteral("PrimitiveRule constructor: unknown PrimitiveType")));
        QCOMPARE(odd->name(), QString());
        RuleCollection rules;
        // Hands ownership to the collection; from here on the raw pointer must not be deleted.
        rules.addRule(std::unique_ptr<Rule>(odd));
        GrowingArray<Action> body;
        body.push_back(Action(rules.intern(QString())));
        rules.topLevelRule()->setActions(rules.keepActions(body), 1);
        // The action refers to its rule only through an interned name, so the references are
        // resolved before the builder runs.
        rules.resolveReferences();
        RecordingSink renderer;
        Builder builder(&renderer, &rules);
        builder.build();
        QCOMPARE(builder.objectCount(), 1);
        QCOMPARE(renderer.names(), QStringList({"setColor", "setAlpha"}));
    }

    // Each mesh spans from the frame its scheduling action started in to its own frame.
    void meshPreviousFrame_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<float>>("starts");
        QTest::addColumn<QList<float>>("ends");
        // All three meshes start at the origin, not at the end of the one before: the second spans
        // from 0 to 2 and the third from 0 to 3.
        QTest::newRow("every loop iteration starts at the action's frame")
            << "3 * { x 1 } mesh" << QList<float>{0, 0, 0, 0, 0, 0, 0, 0, 0}
            << QList<float>{1, 0, 0, 2, 0, 0, 3, 0, 0};
        // The mesh inside r has no loop of its own, so it uses the frame from before { x 1 }.
        // Taking the frame r was called in would give a mesh of no length.
        QTest::newRow("a plain call keeps the caller's previous frame")
            << "rule r { mesh } { x 1 } r" << QList<float>{0, 0, 0} << QList<float>{1, 0, 0};
        // The inner loop replaces the previous frame with the one r runs in, so the start moves
        // from the origin to (1, 0, 0).
        QTest::newRow("a loop in the called rule starts at its frame")
            << "rule r { { y 1 } mesh } { x 1 } r" << QList<float>{1, 0, 0}
            << QList<float>{1, 1, 0};
    }
    void meshPreviousFrame() {
        QFETCH(QString, script);
        QFETCH(QList<float>, starts);
        QFETCH(QList<float>, ends);
        ScriptBuild b(script);
        QList<float> s, e;
        for (const RecordedCall& c : b.renderer.named(QStringLiteral("drawMesh"))) {
            // A mesh call holds two groups of three vectors, a corner and two edge directions
            // each, so index 0 is the start corner and index 3 the end corner.
            s << flatten({c.vectors[0]});
            e << flatten({c.vectors[3]});
        }
        QVERIFY(fuzzyEqual(s, starts));
        QVERIFY(fuzzyEqual(e, ends));
    }

    // Box corners in scheduling order: the first loop varies fastest, the k-th iteration
    // applies its transformation k times, and counts of 0 or less run once wherever they are.
    void loops_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<float>>("bases");
        QTest::newRow("k-th iteration applies k times")
            << "3 * { x 1 } box" << QList<float>{1, 0, 0, 2, 0, 0, 3, 0, 0};
        QTest::newRow("brace list is one loop of count 1")
            << "{ x 1 } box" << QList<float>{1, 0, 0};
        QTest::newRow("count 0 runs once") << "0 * { x 1 } box" << QList<float>{1, 0, 0};
        QTest::newRow("negative count runs once") << "-4 * { x 1 } box" << QList<float>{1, 0, 0};
        QTest::newRow("first loop fastest")
            << "2 * { x 1 } 3 * { y 1 } box"
            << QList<float>{1, 1, 0, 2, 1, 0, 1, 2, 0, 2, 2, 0, 1, 3, 0, 2, 3, 0};
        QTest::newRow("count 0 in the last loop")
            << "3 * { x 1 } 0 * { y 1 } box" << QList<float>{1, 1, 0, 2, 1, 0, 3, 1, 0};
        QTest::newRow("count 0 in a middle loop")
            << "2 * { x 1 } 0 * { y 1 } 2 * { z 1 } box"
            << QList<float>{1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 2};
        // T(x) then a turn about the cube's centre puts the corner at (2, 0, 0); the turn
        // first, then x in the turned frame, at (1, 1, 0).
        QTest::newRow("first loop's change is the outer one")
            << "1 * { x 1 } 1 * { rz 90 } box" << QList<float>{2, 0, 0};
        QTest::newRow("first loop's change is the outer one, reversed")
            << "1 * { rz 90 } 1 * { x 1 } box" << QList<float>{1, 1, 0};
        const QString manyLoops = QStringLiteral("1 * { x 1 } ").repeated(20'000);
        // Each loop adds one step of 1, so a single skipped loop would show in the x value.
        QTest::newRow("20000 loops in one action")
            << manyLoops + "box" << QList<float>{20'000, 0, 0};
        QTest::newRow("20000 loops in a rule body")
            << "rule r { " + manyLoops + "box } r" << QList<float>{20'000, 0, 0};
    }
    void loops() {
        QFETCH(QString, script);
        QFETCH(QList<float>, bases);
        ScriptBuild b(script);
        const QList<float> got = drawnBases(b.renderer);
        // On failure the message gives the number of boxes drawn, which tells a wrong count from
        // wrong positions.
        QVERIFY2(fuzzyEqual(got, bases), qPrintable(QString::number(got.size() / 3)));
    }

    void depthLimits_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("spheres");
        QTest::newRow("maxdepth 3") << "rule r md 3 { box { x 1 } r } r" << 3 << 0;
        QTest::newRow("maxdepth 1") << "rule r md 1 { box { x 1 } r } r" << 1 << 0;
        QTest::newRow("maxdepth 0 is like 1") << "rule r md 0 { box { x 1 } r } r" << 1 << 0;
        QTest::newRow("maxdepth -5 is like 1") << "rule r md -5 { box { x 1 } r } r" << 1 << 0;
        QTest::newRow("the lowest maxdepth is like 1")
            << "rule r md -2147483648 { box { x 1 } r } r" << 1 << 0;
        QTest::newRow("retires in the fourth state")
            << "rule r md 3 > ball { box { x 1 } r } rule ball { sphere } r" << 3 << 1;
        // q has no limit and does not reset r's counter, so the second r reached through it is the
        // last that draws.
        QTest::newRow("counter passes through another rule")
            << "rule r md 2 { box { x 1 } q } rule q { { y 1 } r } r" << 2 << 0;
        QTest::newRow("retirement through another rule")
            << "rule r md 2 > ball { box { x 1 } q } rule q { { y 1 } r } rule ball { sphere } r"
            << 2 << 1;
        // Two chains from one call each count on their own.
        QTest::newRow("separate chains") << "rule r md 2 { box { x 1 } r } r { y 5 } r" << 4 << 0;
        // The limit of ball starts afresh on retirement: r draws one box, then ball draws two
        // spheres before its own limit ends it.
        QTest::newRow("retirement rule with its own limit")
            << "rule r md 1 > ball { box { x 1 } r } rule ball md 2 { sphere { x 1 } ball } r" << 1
            << 2;
        // 'set maxdepth' bounds the generations of the whole build, unlike 'md', which bounds one
        // rule. Ten generations give eight boxes, which fits the top level and the first r each
        // taking one before the first box appears.
        QTest::newRow("no limit: only the generations stop it")
            << "set maxdepth 10 rule r { box { x 1 } r } r" << 8 << 0;
    }
    void depthLimits() {
        QFETCH(QString, script);
        QFETCH(int, boxes);
        QFETCH(int, spheres);
        ScriptBuild b(script);
        QCOMPARE(b.renderer.count(QStringLiteral("drawBox")), boxes);
        QCOMPARE(b.renderer.count(QStringLiteral("drawSphere")), spheres);
    }

    void retirementAppliesInTheUsedUpState() {
        ScriptBuild b(
            QStringLiteral("rule r md 3 > ball { box { x 1 } r } rule ball { sphere } r"));
        // Three steps of x 1 have been applied when r is used up, and the sphere is drawn there
        // without a further step: 0.5 + 3 = 3.5.
        QCOMPARE(b.renderer.named(QStringLiteral("drawSphere")).at(0).vectors[0],
                 Float3(3.5f, 0.5f, 0.5f));
    }

    // Retirement chains that lead back to a rule stop there, with one warning a build.
    void retirementCycles_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("boxes");
        QTest::newRow("a retires to itself") << "rule ra md 2 > ra { box { x 1 } ra } ra"
                                             << "ra" << 2;
        // ra draws a box and calls rb, which draws one and calls ra again. Now both are used up,
        // so ra retires to rb and rb back to ra, where the chain stops.
        QTest::newRow("a and b retire to each other")
            << "rule ra md 1 > rb { box { x 1 } rb } rule rb md 1 > ra { box { x 1 } ra } ra"
            << "ra" << 2;
        QTest::newRow("many cycles, one warning")
            << "rule ra md 1 > ra { box { x 1 } ra } 20 * { y 1 } ra"
            << "ra" << 20;
        // ra is used up and retires to rb, which draws and then retires to rc. When rc is used up
        // it leads to rb, also used up, and so back to rc. The warning names rc, where the
        // repeating chain began, not ra, which lies outside the cycle.
        QTest::newRow("cycle entered from outside")
            << "rule ra md 1 > rb { box { x 1 } ra } rule rb md 1 > rc { sphere { x 1 } rb } "
               "rule rc md 1 > rb { dot { x 1 } rc } ra"
            << "rc" << 1;
    }
    void retirementCycles() {
        QFETCH(QString, script);
        QFETCH(QString, rule);
        QFETCH(int, boxes);
        ScriptBuild b(script);
        QCOMPARE(b.renderer.count(QStringLiteral("drawBox")), boxes);
        QCOMPARE(b.log.count(retireCycleWarning.arg(rule)), 1);
        QVERIFY(b.log.contains(QStringLiteral("Done building...")));
    }

    // Both warnings come once in every build, not once in the builder's life.
    void warningsRepeatInEveryBuild() {
        LogRecorder log;
        auto rules =
            parseScript(QStringLiteral("rule ra md 1 > ra { box { x 1 } ra } { s 1e39 } box ra"));
        RecordingSink renderer;
        Builder builder(&renderer, rules.get());
        builder.build();
        builder.build();
        QCOMPARE(log.count(retireCycleWarning.arg(QStringLiteral("ra"))), 2);
        QCOMPARE(log.count(nonFiniteWarning), 2);
    }

    // Two or three definitions drawing box, sphere, dot in that order.
    void weightedChoice_data() {
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("chosen");
        const QList<double> oneThree{1, 3};
        QTest::newRow("1:3 r=0") << oneThree << 0 << 0;
        // The expected choices fit r / 32767 compared with the summed share of the weights,
        // equality included. A share of 1/4 ends at 8191.75, so 8191 still takes the first
        // definition and 8192 the second.
        QTest::newRow("1:3 last r at threshold 1") << oneThree << 8191 << 0;
        QTest::newRow("1:3 first r above threshold 1") << oneThree << 8192 << 1;
        QTest::newRow("1:3 r=32767") << oneThree << 32767 << 1;
        QTest::newRow("1:1 r=16383") << QList<double>{1, 1} << 16383 << 0;
        QTest::newRow("1:1 r=16384") << QList<double>{1, 1} << 16384 << 1;
        // Because equality counts, a first definition of weight 0 is still chosen for r = 0, and
        // for no larger r.
        QTest::newRow("weight 0 first, r=0") << QList<double>{0, 1} << 0 << 0;
        QTest::newRow("weight 0 first, r=1") << QList<double>{0, 1} << 1 << 1;
        QTest::newRow("weight 0 last, r=32767") << QList<double>{1, 0} << 32767 << 0;
        // A third of 32767 is 10922.33, so the first definition ends at 10922.
        QTest::newRow("1:1:1 r=10922") << QList<double>{1, 1, 1} << 10922 << 0;
        QTest::newRow("1:1:1 r=10923") << QList<double>{1, 1, 1} << 10923 << 1;
        QTest::newRow("1:1:1 r=32767") << QList<double>{1, 1, 1} << 32767 << 2;
    }
    void weightedChoice() {
        QFETCH(QList<double>, weights);
        QFETCH(int, r);
        QFETCH(int, chosen);
        const QStringList primitives{"box", "sphere", "dot"};
        const QStringList draws{"drawBox", "drawSphere", "drawDot"};
        QString script = QStringLiteral("ra ");
        for (qsizetype i = 0; i < weights.size(); ++i)
            script += QStringLiteral("rule ra w %1 { %2 } ").arg(weights[i]).arg(primitives[i]);

        auto rules = parseScript(script);
        // The definitions sharing the name ra are gathered in one AmbiguousRule, which is the last
        // in the collection; the check after the cast stops the test if that order changes.
        auto* ambiguous = dynamic_cast<AmbiguousRule*>(rules->rules().last());
        QVERIFY(ambiguous);
        QCOMPARE(ambiguous->choose(r), ambiguous->definitions().at(chosen));

        // The same choice through the generator: seeded so that its first draw is r.
        QCOMPARE(Random(seedFor(r)).next(), r);
        LogRecorder quiet;
        RecordingSink renderer;
        Builder builder(&renderer, rules.get(), seedFor(r));
        builder.build();
        // The script applies ra once, so its choice uses the first draw and the chosen primitive
        // makes the last sink call.
        QCOMPARE(renderer.names().last(), draws[chosen]);
    }

    // Also when both definitions are alike, each application draws exactly one value.
    void oneDrawPerApplication() {
        Random generator(11);
        QList<int> sequence;
        for (int i = 0; i < 4; ++i)
            sequence << generator.next();
        ScriptBuild b(QStringLiteral("3 * { x 1 } ra rule ra { box } rule ra { box }"),
                      [](Builder& builder) { builder.random().seed(11); });
        QCOMPARE(b.renderer.count(QStringLiteral("drawBox")), 3);
        // Three applications use up sequence[0] to sequence[2], so the next value must be
        // sequence[3]. Skipping the draw for equal definitions, or drawing twice, would shift it.
        QCOMPARE(b.builder.random().next(), sequence[3]);
    }

    void ambiguousFallback() {
        auto rules = parseScript(QStringLiteral("ra rule ra { box } rule ra { sphere }"));
        auto* ambiguous = dynamic_cast<AmbiguousRule*>(rules->rules().last());
        QVERIFY(ambiguous);
        // A weight that is not a number leaves every threshold unmet.
        ambiguous->definitions().at(0)->setWeight(std::numeric_limits<double>::quiet_NaN());
        // Comparisons with NaN are false, and the NaN spreads through the sum of the weights, so
        // even the largest draw finds no definition.
        QCOMPARE(ambiguous->choose(0), nullptr);
        QCOMPARE(ambiguous->choose(32767), nullptr);

        LogRecorder log;
        RecordingSink renderer;
        Builder builder(&renderer, rules.get());
        builder.build();
        // When choose gives null, apply still draws the last definition, here the sphere, and logs
        // the failed assertion once.
        QCOMPARE(renderer.named(QStringLiteral("drawSphere")).size(), 1);
        QCOMPARE(log.count(QStringLiteral("Assertion failed: in AmbiguousRule::apply")), 1);
    }

    void setCommandInARuleRunsOnEachApplication() {
        ScriptBuild b(QStringLiteral("rule r { set background white } 3 * { x 1 } r"));
        // The list must hold these three calls and nothing else: a rule with only a set command
        // sends no colour or alpha.
        QCOMPARE(b.renderer.names(), QStringList(3, QStringLiteral("setBackgroundColor")));
        QCOMPARE(b.builder.pendingRuleCount(), 0);
    }

    // Primitives whose numbers overflowed a float are counted but never drawn.
    void nonFiniteGeometry_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("drawn");
        QTest::newRow("s 1e39") << "{ s 1e39 } box" << 1 << 0;
        QTest::newRow("s 1e20 twice in one list") << "{ s 1e20 s 1e20 } box" << 1 << 0;
        // The first iteration scales by 1e20, which a float can hold, and is drawn. The second
        // reaches 1e40, beyond the float maximum of about 3.4e38, and is only counted.
        QTest::newRow("s 1e20 twice through loops") << "2 * { s 1e20 } box" << 2 << 1;
        QTest::newRow("s 1e20 twice through rules")
            << "rule r { { s 1e20 } sphere } { s 1e20 } r" << 1 << 0;
        QTest::newRow("many, one warning") << "5 * { x 1 s 1e39 } dot" << 5 << 0;
        QTest::newRow("line") << "{ s 1e39 } line" << 1 << 0;
        // Here the position overflows and not the size, which keeps the grid from being drawn just
        // the same.
        QTest::newRow("grid") << "{ x 1e39 } grid" << 1 << 0;
        QTest::newRow("mesh") << "{ s 1e39 } mesh" << 1 << 0;
    }
    void nonFiniteGeometry() {
        QFETCH(QString, script);
        QFETCH(int, objects);
        QFETCH(int, drawn);
        ScriptBuild b(script);
        QCOMPARE(b.builder.objectCount(), objects);
        QCOMPARE(b.renderer.drawCount(), drawn);
        QCOMPARE(b.log.count(nonFiniteWarning), 1);
        // Goes through all recorded calls, colours included, so that no infinite or NaN value
        // reaches the sink by another call.
        for (const RecordedCall& c : b.renderer.calls) {
            for (const Float3& v : c.vectors)
                QVERIFY(v.isFinite());
        }
    }
};

// The tests need no window, so a QCoreApplication is enough. The Q_OBJECT class is defined in this
// .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
