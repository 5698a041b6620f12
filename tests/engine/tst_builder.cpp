/*
 * Checks the engine's Builder by running small scripts and direct set commands, then comparing the
 * log text, object counts, renderer calls and progress calls with expected values. Several tests
 * go through ScriptBuild, which parses the script, runs the test's setup on the builder and
 * builds, all inside its constructor, so a progress fake or extra logger must exist before it. One
 * generation applies the pending calls and leaves the calls they make to the next; the first
 * applies the script's top level. The expected numbers follow from that, so they shift if a limit,
 * a percentage or Cancel is looked at elsewhere. Other tests call runSetCommand and the vector and
 * matrix text functions without any build.
 */
#include "base/exceptions/Exception.h"
#include "engine/build/BuildProgress.h"
#include "engine/build/ObjectCounter.h"
#include "engine/build/Random.h"
#include "engine/rules/CustomRule.h"
#include "engine/rules/SetCommandText.h"

#include "ModelFixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Tesserin::Engine;
using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace {

// The tests compare whole log lists, so these texts must match the builder's messages character
// for character.
const QString starting = QStringLiteral("Starting builder...");
const QString done = QStringLiteral("Done building...");
const QString userTerminated = QStringLiteral("User terminated.");
// Serves as the hint for two limits: it follows the object message and also the pending rules
// message.
const QString useMaxObjects =
    QStringLiteral("Use 'Set MaxObjects' command to increase this number.");
const QString useMaxDepth = QStringLiteral("Use 'Set Maxdepth' command to increase this number.");

// In the three helpers below n is the configured limit, not the count reached: a build that stops
// with 16 objects under a limit of 10 still reports 10.
QString objectsReached(int n) {
    return QStringLiteral("Terminated because maximum number of objects reached (%1).").arg(n);
}
QString generationsReached(int n) {
    return QStringLiteral("Terminated because maximum number of generations reached (%1).").arg(n);
}
QString pendingReached(int n) {
    return QStringLiteral("Terminated because maximum number of pending rules reached (%1).")
        .arg(n);
}

// Records what the builder reports, and presses Cancel once `cancelAfterUpdates` updates
// have been shown (0: from the start).
class FakeProgress : public BuildProgress {
public:
    void show() override { events << QStringLiteral("show"); }
    void update(int percent, const QString& label) override {
        events << QStringLiteral("update");
        percents << percent;
        labels << label;
    }
    // Counts percents and not events, because events also holds "show" and would make Cancel come
    // one call early. The default of -1 fails the first test, so a fake left alone never cancels;
    // 0 is true before any update.
    bool wasCanceled() const override {
        return cancelAfterUpdates >= 0 && percents.size() >= cancelAfterUpdates;
    }
    void finish() override { events << QStringLiteral("finish"); }

    int cancelAfterUpdates = -1;
    QStringList events;
    QList<int> percents;
    QStringList labels;
};

// A dialog whose Cancel is pressed `pressAfterMs` after it was shown: like a real one, the
// press is seen only while an update lets events run.
class TimedCancel : public BuildProgress {
public:
    // The press time is counted from show(), which starts the clock, so show() must run before the
    // first update.
    explicit TimedCancel(qint64 ms) : pressAfterMs(ms) {}
    void show() override { clock.start(); }
    void update(int, const QString&) override {
        // Only the first update at or after the press time sets the state. It then stays pressed,
        // so wasCanceled() gives the same answer until the build ends.
        if (!pressed && clock.elapsed() >= pressAfterMs) {
            pressed = true;
            pressedAt = clock.elapsed();
        }
    }
    bool wasCanceled() const override { return pressed; }
    void finish() override { finishedAt = clock.elapsed(); }

    qint64 pressAfterMs;
    QElapsedTimer clock;
    bool pressed = false;
    qint64 pressedAt = -1;
    qint64 finishedAt = -1;
};

// Chained arg() calls fill the lowest-numbered place marker that is left, so the order of the
// calls ties generation, objects and pending to %1, %2 and %3.
QString label(int generation, int objects, int pending) {
    return QStringLiteral("Building objects...\r\n\r\nGeneration: %1\r\nObjects: %2\r\nPending "
                          "rules: %3")
        .arg(generation)
        .arg(objects)
        .arg(pending);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads its columns with QFETCH, so column names
// and types must agree in both.
class TestBuilder : public QObject {
    Q_OBJECT
private slots:
    // The whole log of a build: the limit messages come in the order objects, generations,
    // pending rules, each with its hint, and always before "Done building...".
    void limits_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("pendingBound"); // -1: the default
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("left"); // pending rules left unapplied
        QTest::addColumn<QStringList>("log");

        // Generation 1 leaves one r, generation 2 turns it into 16 boxes and one r, and generation
        // 3 draws the 16 boxes while r leaves 17 calls again. Hence the rows with this rule expect
        // 16 objects and 17 pending under a limit of 10: the limit does not cut a generation
        // short.
        const QString sixteen = QStringLiteral("rule r { 16 * { x 1 } box { y 1 } r } r");
        QTest::newRow("one box") << "box" << -1 << 1 << 0 << QStringList{starting, done};
        // The top level counts as a generation of its own. With a depth of 1 the box call is made
        // but not applied, which leaves no object and one pending rule.
        QTest::newRow("maxdepth 1 applies only the top level")
            << "set maxdepth 1 box" << -1 << 0 << 1
            << QStringList{starting, generationsReached(1), useMaxDepth, done};
        QTest::newRow("endless recursion")
            << "rule r { r } r" << -1 << 0 << 1
            << QStringList{starting, generationsReached(1000), useMaxDepth, done};
        QTest::newRow("object limit completes the generation")
            << "set maxobjects 10 " + sixteen << -1 << 16 << 17
            << QStringList{starting, objectsReached(10), useMaxObjects, done};
        // The limit counts as reached when the count equals it, so 0 objects already meet a limit
        // of 0 once the top level has been applied and box is still pending.
        QTest::newRow("maxobjects 0")
            << "set maxobjects 0 box" << -1 << 0 << 1
            << QStringList{starting, objectsReached(0), useMaxObjects, done};
        QTest::newRow("objects, then generations")
            << "set maxobjects 10 set maxdepth 3 " + sixteen << -1 << 16 << 17
            << QStringList{starting,      objectsReached(10),
                           useMaxObjects, generationsReached(3),
                           useMaxDepth,   done};
        // All three limits fall in generation 3. Generation 2 leaves 16 boxes and two r, 18 calls,
        // which still fits the bound of 20. Generation 3 draws the 16 boxes, and the two r would
        // make 36 calls, so the list stops at 20.
        QTest::newRow("objects, generations, then pending rules")
            << "set maxobjects 10 set maxdepth 3 rule r { 16 * { x 1 } box 2 * { y 1 } r } r" << 20
            << 16 << 20
            << QStringList{starting,    objectsReached(10), useMaxObjects, generationsReached(3),
                           useMaxDepth, pendingReached(20), useMaxObjects, done};
        // The pending calls go 1, 2, 4 and so on to 512; the next step would need 1024, so it is
        // cut at 1000 and the build ends with nothing drawn.
        QTest::newRow("doubling every generation")
            << "rule r { 2 * { x 1 } r } r" << 1000 << 0 << 1000
            << QStringList{starting, pendingReached(1000), useMaxObjects, done};
        // A single action asks for far more calls than the bound, so the row is practical only if
        // the walk stops at 1000 and does not first visit every combination.
        QTest::newRow("a billion states from one action")
            << "1000000000 * { x 1 } box" << 1000 << 0 << 1000
            << QStringList{starting, pendingReached(1000), useMaxObjects, done};
        QTest::newRow("nested loops past the bound")
            << "100000 * { x 1 } 100000 * { y 1 } 100000 * { z 1 } box" << 1000 << 0 << 1000
            << QStringList{starting, pendingReached(1000), useMaxObjects, done};
        // Strides past 2^63: the walk must still stop at the bound.
        QTest::newRow("loop products past 2^63")
            << "2000000000 * { x 1 } 2000000000 * { y 1 } 2000000000 * { z 1 } 2 * { x 1 } box"
            << 1000 << 0 << 1000
            << QStringList{starting, pendingReached(1000), useMaxObjects, done};
        QTest::newRow("six loops of 10000, then 2")
            << QStringLiteral("10000 * { x 1 } ").repeated(6) + "2 * { y 1 } box" << 1000 << 0
            << 1000 << QStringList{starting, pendingReached(1000), useMaxObjects, done};
        // The bound holds for calls without loops too: two of the three are kept, the third is
        // dropped, and the build ends before either kept call draws.
        QTest::newRow("plain calls past the bound")
            << "box box box" << 2 << 0 << 2
            << QStringList{starting, pendingReached(2), useMaxObjects, done};
        // Filling the bound exactly drops nothing, so nothing changes.
        QTest::newRow("loops filling the bound exactly")
            << "2 * { x 1 } 3 * { y 1 } box" << 6 << 6 << 0 << QStringList{starting, done};
        QTest::newRow("plain calls filling the bound exactly")
            << "box box" << 2 << 2 << 0 << QStringList{starting, done};
    }
    void limits() {
        QFETCH(QString, script);
        QFETCH(int, pendingBound);
        QFETCH(int, objects);
        QFETCH(int, left);
        QFETCH(QStringList, log);

        // Must be declared before b, since the build runs inside ScriptBuild's constructor and its
        // messages would otherwise be gone.
        LevelRecorder levels;
        ScriptBuild b(script, [&](Builder& builder) {
            // A negative value leaves the builder's own bound in place, so those rows test the
            // default.
            if (pendingBound >= 0)
                builder.setMaxPendingRules(pendingBound);
        });
        QCOMPARE(b.log.lines, log);
        QCOMPARE(b.builder.objectCount(), objects);
        QCOMPARE(b.builder.pendingRuleCount(), qsizetype(left));
        // The scripts in this table draw nothing but boxes, so the calls the renderer received
        // must equal the builder's own object count.
        QCOMPARE(b.renderer.count(QStringLiteral("drawBox")), objects);
        for (const QString& line : std::as_const(log))
            QCOMPARE(levels.levelOf(line), int(Tesserin::Base::Logging::Info));
    }

    // A long run of calls of several rules builds them in the order written.
    void longRunsOfCallsBuildInOrder() {
        // The pattern has one fa and then two fi, so reordering or grouping calls by rule would
        // change the drawn sequence. 50 repeats of three calls give the 150 objects.
        RecordingSink renderer;
        const QString run = QString("fa fi fi ").repeated(50);
        QCOMPARE(buildScript(renderer, run + "rule fa { box } rule fi { sphere }"), 150);
        QStringList drawn = renderer.names();
        // The sink may record calls other than draws; dropping them leaves just the order of the
        // shapes.
        drawn.removeIf([](const QString& name) { return !name.startsWith("draw"); });
        QCOMPARE(drawn.join(' '), QString("drawBox drawSphere drawSphere ").repeated(50).trimmed());
    }

    // A small object limit such as 100 does not lower the pending bound below its default, while
    // 5,000,000 raises it to the same number. A bound set explicitly wins over both, even when it
    // is far below the object limit.
    void pendingBoundFollowsTheObjectLimit() {
        RuleCollection rules;
        RecordingSink renderer;
        Builder builder(&renderer, &rules);
        QCOMPARE(builder.maxPendingRules(), Builder::defaultMaxPendingRules);
        builder.runSetCommand(QStringLiteral("maxobjects"), QStringLiteral("100"));
        QCOMPARE(builder.maxPendingRules(), Builder::defaultMaxPendingRules);
        builder.setMaxObjects(5'000'000);
        QCOMPARE(builder.maxPendingRules(), qsizetype(5'000'000));
        builder.setMaxPendingRules(10);
        QCOMPARE(builder.maxPendingRules(), qsizetype(10));
    }

    // Updates only when the integer percentage changes, never at 0; the label's numbers are
    // those at the start of the generation.
    void progress_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("percents");
        QTest::addColumn<QString>("firstLabel");
        QList<int> everyPercent;
        // 1 to 99 only: the generation that would give 100 percent is the one at which the limit
        // ends the build, so no update follows it.
        for (int p = 1; p < 100; ++p)
            everyPercent << p;
        // With the default limit of 1000 generations one percent is ten generations. The first
        // update therefore comes when ten are finished, with no objects and the single r pending.
        QTest::newRow("generations: every tenth generation")
            << "rule r { r } r" << everyPercent << label(10, 0, 1);
        // Here the object count drives the percentage. The first box is drawn in generation 3,
        // which gives 1 of 4, or 25 percent, with a box and an r pending. Each later generation
        // adds one box, and the fourth ends the build before 100 is shown.
        QTest::newRow("objects") << "set maxobjects 4 rule r { box { x 1 } r } r"
                                 << QList<int>{25, 50, 75} << label(3, 1, 2);
        QTest::newRow("short build: no update") << "box" << QList<int>{} << QString();
    }
    void progress() {
        QFETCH(QString, script);
        QFETCH(QList<int>, percents);
        QFETCH(QString, firstLabel);
        FakeProgress progress;
        ScriptBuild b(script, [&](Builder& builder) { builder.setProgress(&progress); });
        QCOMPARE(progress.percents, percents);
        // value(0) returns an empty string when there was no update, which is what the short
        // build's row expects; indexing an empty list would not be allowed.
        QCOMPARE(progress.labels.value(0), firstLabel);
        // show comes once before all updates and finish once after them, even when the build is
        // too short for any update.
        QStringList events{QStringLiteral("show")};
        events << QStringList(percents.size(), QStringLiteral("update"))
               << QStringLiteral("finish");
        QCOMPARE(progress.events, events);
    }

    void cancel_data() {
        QTest::addColumn<int>("cancelAfterUpdates");
        QTest::addColumn<int>("maxGenerations");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("after the first update")
            << 1 << 1000 << QStringList{starting, userTerminated, done};
        // The only way both can hold: no generation allowed and Cancel before the first.
        QTest::newRow("with the generation limit")
            << 0 << 0
            << QStringList{starting, userTerminated, generationsReached(0), useMaxDepth, done};
    }
    void cancel() {
        QFETCH(int, cancelAfterUpdates);
        QFETCH(int, maxGenerations);
        QFETCH(QStringList, log);
        FakeProgress progress;
        progress.cancelAfterUpdates = cancelAfterUpdates;
        // The limit is set through the builder and not in the script: a set command in the script
        // would itself need a generation to run, and the second row allows none.
        ScriptBuild b(QStringLiteral("rule r { box r } r"), [&](Builder& builder) {
            builder.setProgress(&progress);
            builder.setMaxGenerations(maxGenerations);
        });
        QCOMPARE(b.log.lines, log);
        QCOMPARE(progress.events.last(), QStringLiteral("finish"));
        // Cancelled at the start of generation 11, after ten generations.
        QCOMPARE(b.builder.objectCount(), cancelAfterUpdates == 1 ? 8 : 0);
    }

    // One action whose combinations each walk 30,000 loops takes minutes; Cancel is noticed
    // inside it.
    void cancelInsideALongLoopWalk() {
        // The single action has 2000 combinations, and each goes through 30,000 further loops of
        // one step, so the time is spent inside one action and not between generations or calls.
        QString script = QStringLiteral("2000 * { x 1 } ");
        for (int i = 0; i < 30'000; ++i)
            script += QStringLiteral("1 * { y 1 } ");
        script += QStringLiteral("box");
        FakeProgress progress;
        // Cancel needs two updates. If they came only between generations, the walk would finish
        // first and all 2000 boxes could be drawn, which the object count check below rules out.
        progress.cancelAfterUpdates = 2;
        ScriptBuild b(script, [&](Builder& builder) { builder.setProgress(&progress); });
        QVERIFY(b.log.lines.contains(userTerminated));
        QVERIFY(b.builder.objectCount() < 2000);
        QCOMPARE(progress.events.last(), QStringLiteral("finish"));
    }

    // Whatever the script's shape, the progress is shown while the build runs, and the
    // build ends soon after Cancel. Each of these would run for many seconds.
    void cancelAnswersForEveryShape_data() {
        QTest::addColumn<QString>("script");
        // 20,000 times 10,000 is 200,000,000 combinations, the same as the object limit, all from
        // one action. The colour changes in the loops give each combination its own state to work
        // out.
        QTest::newRow("one long loop")
            << "set maxobjects 200000000 20000 * { x 1 hue 0.3 } 10000 * { y 1 b 0.999 } box";
        // One call per generation and no objects: the work is spread over up to two billion very
        // short generations, the opposite of the long loop above.
        QTest::newRow("deep recursion")
            << "set maxdepth 2000000000 set maxobjects 2000000000 rule r { { x 1 } r } r";
        // One generation of 10,000 calls that draw 10,000 boxes each.
        QTest::newRow("wide generation") << "set maxobjects 200000000 " +
                                                QString("r ").repeated(10'000) + "rule r { " +
                                                QString("box ").repeated(10'000) + "}";
    }
    void cancelAnswersForEveryShape() {
        QFETCH(QString, script);
        auto rules = parseScript(script);
        // ScriptBuild is not used here because its RecordingSink keeps the calls it receives in a
        // list, and these scripts ask for 100 million boxes or more.
        Tesserin::Engine::ObjectCounter counter;
        Builder builder(&counter, rules.get());
        TimedCancel progress(100);
        builder.setProgress(&progress);
        LogRecorder log;
        builder.build();
        // Fails if the build ended before 100 ms or showed no update after that time, so it also
        // proves that the script was slow enough to test Cancel at all.
        QVERIFY(progress.pressed);
        QVERIFY(log.contains(userTerminated));
        // Generous: only a build that ran on far past the press fails.
        QVERIFY2(progress.finishedAt - progress.pressAfterMs < 3000,
                 qPrintable(QString::number(progress.finishedAt)));
    }

    // Generation 1 leaves box and r. Generation 2 draws the box and then applies r, whose set
    // command throws, so exactly one box was drawn. The exception leaves build(), yet the progress
    // still gets its finish call, and the closing log line is not written.
    void setCommandErrorEndsTheBuild() {
        FakeProgress progress;
        auto rules = parseScript(QStringLiteral("rule r { set foo 1 } box r"));
        RecordingSink renderer;
        Builder builder(&renderer, rules.get());
        builder.setProgress(&progress);
        LogRecorder log;
        try {
            builder.build();
            // QFAIL records the failure and returns from the test; it does not throw, so the catch
            // below cannot swallow it.
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("Unknown command: foo"));
        }
        QCOMPARE(renderer.count(QStringLiteral("drawBox")), 1);
        QCOMPARE(progress.events, QStringList({"show", "finish"}));
        QVERIFY(!log.contains(done));
    }

    // The renderer receives exactly one call per set command that addresses it.
    void rendererSetCommands_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<float>>("floats"); // vectors, or the rotation's rows
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argument");
        QTest::newRow("background by name")
            << "background"
            << "white"
            << "setBackgroundColor" << QList<float>{1, 1, 1} << 0.0 << ""
            << "";
        // Two hex digits per channel, divided by 255: ff gives 1, 80 is 128 and gives about 0.502,
        // and 00 gives 0.
        QTest::newRow("background hex")
            << "background"
            << "#ff8000"
            << "setBackgroundColor" << QList<float>{1, float(128 / 255.0), 0} << 0.0 << ""
            << "";
        QTest::newRow("scale") << "scale"
                               << "2.5"
                               << "setScale" << QList<float>{} << 2.5 << ""
                               << "";
        QTest::newRow("translation") << "translation"
                                     << "[1 3 -10.1]"
                                     << "setTranslation" << QList<float>{1, 3, -10.1f} << 0.0 << ""
                                     << "";
        QTest::newRow("pivot without brackets")
            << "pivot"
            << "1 3 -10.1"
            << "setPivot" << QList<float>{1, 3, -10.1f} << 0.0 << ""
            << "";
        QTest::newRow("rotation") << "rotation"
                                  << "[1 0 0 0 0 -1 0 1 0]"
                                  << "setRotation" << QList<float>{1, 0, 0, 0, 0, -1, 0, 1, 0}
                                  << 0.0 << ""
                                  << "";
        // A command of this kind is passed on as text: the key arrives in text and the value,
        // unparsed, in argument.
        QTest::newRow("template") << "template"
                                  << "x"
                                  << "callRenderCommand" << QList<float>{} << 0.0 << "template"
                                  << "x";
    }
    void rendererSetCommands() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, call);
        QFETCH(QList<float>, floats);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, argument);
        RuleCollection rules;
        RecordingSink renderer;
        Builder builder(&renderer, &rules);
        builder.runSetCommand(key, value);
        // Has to come before calls[0] is read, since it proves that there is exactly one call.
        QCOMPARE(renderer.names(), QStringList{call});
        const RecordedCall& c = renderer.calls[0];
        if (call == QLatin1String("setRotation")) {
            Float4x4 expected;
            // The nine numbers run row by row: index 5 goes to row 1, column 2, which is the -1 of
            // the rotation row. The rest of the matrix keeps its default.
            for (int i = 0; i < 9; ++i)
                expected(i / 3, i % 3) = floats[i];
            QCOMPARE(c.matrix, expected);
        } else {
            QVERIFY(fuzzyEqual(flatten(c.vectors), floats));
        }
        QCOMPARE(c.number, number);
        QCOMPARE(c.text, text);
        QCOMPARE(c.argument, argument);
    }

    void builderSetCommands() {
        RuleCollection rules;
        RecordingSink renderer;
        Builder builder(&renderer, &rules);
        QVERIFY(!builder.seedChanged());
        LogRecorder log;
        builder.runSetCommand(QStringLiteral("maxdepth"), QStringLiteral("7"));
        // A negative limit is stored as given, neither rejected nor clamped to 0.
        builder.runSetCommand(QStringLiteral("maxobjects"), QStringLiteral("-9"));
        builder.runSetCommand(QStringLiteral("opengl"), QStringLiteral("anything"));
        QCOMPARE(builder.maxGenerations(), 7);
        QCOMPARE(builder.maxObjects(), -9);
        QCOMPARE(log.lines, QStringList{"Render commands for 'opengl' not impl'ed yet!"});

        // Seeding is checked by effect: after the command the builder's generator must give the
        // same first number as a fresh Random(7). The number is drawn before the command, from a
        // separate object.
        const int first = Random(7).next();
        builder.runSetCommand(QStringLiteral("seed"), QStringLiteral("7"));
        QCOMPARE(builder.random().next(), first);
        QVERIFY(builder.seedChanged());
        QCOMPARE(builder.newSeed(), 7);
        QVERIFY(renderer.calls.isEmpty());
    }

    // Past 2^31 objects the count keeps growing and the object limit still ends the build.
    void objectsAreCountedIn64Bits() {
        // Stands in for a billion draws: applying it once adds 1,000,000,000 to the builder's
        // count and calls no renderer. It is declared before the rules and the builder that will
        // point to it, so it outlives both.
        class ThousandMillion : public Rule {
        public:
            ThousandMillion() : Rule(QStringLiteral("bulk")) {}
            void apply(Builder& builder) override { builder.countObjects(1'000'000'000); }
        } bulk;
        // The empty rule bulk is there so that the name resolves when the script is parsed; its
        // call is redirected below. The limit is the largest 32-bit int.
        auto rules = parseScript(QStringLiteral("set maxobjects 2147483647 rule bulk { } "
                                                "rule r { 3 * { x 1 } bulk r } r"));
        const CustomRule* r = nullptr;
        for (Rule* rule : rules->rules()) {
            if (rule->name() == QLatin1String("r"))
                r = static_cast<const CustomRule*>(rule);
        }
        QVERIFY(r);
        // Action 0 of r is the looped call of bulk, so all three of its copies now apply the local
        // rule. This must happen before the build, which follows this pointer.
        r->actions().at(0).ruleReference()->rule = &bulk;
        RecordingSink renderer;
        Builder builder(&renderer, rules.get());
        LogRecorder log;
        builder.build();
        // Three copies in one generation give 3,000,000,000. In 32 bits that would wrap to
        // -1,294,967,296, which is below the limit, and the build would go on.
        QCOMPARE(builder.objectCount(), qint64(3'000'000'000));
        QVERIFY(log.contains(objectsReached(2147483647)));
    }

    // A script that sets its seed grows the same structure whatever the seed was before.
    void scriptSeedFixesTheStructure() {
        // ra has two definitions, so each of the 20 calls draws a box or a sphere by a random
        // choice. The equal name lists show that set seed replaces the 12345 seeded before the
        // second build, and the two counts show that both definitions were really chosen.
        const QString script =
            QStringLiteral("set seed 7 20 * { x 1 } ra rule ra { box } rule ra { sphere }");
        ScriptBuild first(script);
        ScriptBuild second(script, [](Builder& builder) { builder.random().seed(12345); });
        QCOMPARE(first.renderer.names(), second.renderer.names());
        QVERIFY(first.renderer.count(QStringLiteral("drawBox")) > 0);
        QVERIFY(first.renderer.count(QStringLiteral("drawSphere")) > 0);
        QCOMPARE(second.builder.newSeed(), 7);
    }

    void setCommandErrors_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("maxdepth") << "maxdepth"
                                  << "many"
                                  << "Command 'maxdepth' expected integer parameter. Found: many";
        QTest::newRow("maxobjects not whole")
            << "maxobjects"
            << "1.5"
            << "Command 'maxobjects' expected integer parameter. Found: 1.5";
        QTest::newRow("seed") << "seed"
                              << "abc"
                              << "Command 'seed' expected integer parameter. Found: abc";
        QTest::newRow("background")
            << "background"
            << "nosuchcolour"
            << "Command 'background' expected a valid color identifier: Found: nosuchcolour";
        QTest::newRow("scale") << "scale"
                               << "big"
                               << "Command 'scale' expected floating point parameter. Found: big";
        QTest::newRow("scale infinite")
            << "scale"
            << "inf"
            << "Command 'scale' expected floating point parameter. Found: inf";
        // The numbers must be separated by exactly one space, and the message repeats the value as
        // it was written, both spaces included.
        QTest::newRow("translation two spaces")
            << "translation"
            << "[1  3 -10.1]"
            << "Command 'translation' expected vector (such as [1 3 -10.1]). Found: [1  3 -10.1]";
        QTest::newRow("pivot commas")
            << "pivot"
            << "[1,3,-10.1]"
            << "Command 'pivot' expected vector (such as [1 3 -10.1]). Found: [1,3,-10.1]";
        QTest::newRow("rotation three numbers")
            << "rotation"
            << "[1 0 0]"
            << "Command 'rotation' expected matrix (such as [1 0 0 0 1 0 0 0 1]). Found: [1 0 0]";
        QTest::newRow("unknown key") << "foo"
                                     << "1"
                                     << "Unknown command: foo";
        QTest::newRow("keys are exact") << "MaxDepth"
                                        << "3"
                                        << "Unknown command: MaxDepth";
    }
    void setCommandErrors() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        RuleCollection rules;
        RecordingSink renderer;
        Builder builder(&renderer, &rules);
        try {
            builder.runSetCommand(key, value);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), message);
        }
        // A rejected command leaves no trace: the renderer gets no call, the generation limit
        // keeps its default of 1000 and the seed does not count as changed.
        QVERIFY(renderer.calls.isEmpty());
        QCOMPARE(builder.maxGenerations(), 1000);
        QVERIFY(!builder.seedChanged());
    }

    void textForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matrix");
        QTest::addColumn<QList<float>>("values"); // empty: rejected
        QTest::newRow("vector") << "[1 3 -10.1]" << false << QList<float>{1, 3, -10.1f};
        QTest::newRow("vector without brackets")
            << "1 3 -10.1" << false << QList<float>{1, 3, -10.1f};
        // Brackets are not required to enclose the whole text, so a pair around one number is
        // accepted too.
        QTest::newRow("brackets anywhere") << "1 [3] 4" << false << QList<float>{1, 3, 4};
        QTest::newRow("two spaces") << "[1  3 -10.1]" << false << QList<float>{};
        QTest::newRow("spaces inside brackets") << "[ 1 3 -10.1 ]" << false << QList<float>{};
        QTest::newRow("commas") << "[1,3,-10.1]" << false << QList<float>{};
        QTest::newRow("two numbers") << "[1 3]" << false << QList<float>{};
        QTest::newRow("four numbers") << "[1 3 -10.1 4]" << false << QList<float>{};
        QTest::newRow("not a number") << "[1 3 x]" << false << QList<float>{};
        QTest::newRow("infinity") << "[1 inf 0]" << false << QList<float>{};
        // 1e39 is a finite double but exceeds the float maximum of about 3.4e38, so the finite
        // check has to hold for the float result.
        QTest::newRow("overflow to infinity") << "[1 1e39 0]" << false << QList<float>{};
        QTest::newRow("nan in a matrix") << "[1 0 0 0 nan 0 0 0 1]" << true << QList<float>{};
        QTest::newRow("empty") << "" << false << QList<float>{};
        QTest::newRow("matrix row by row")
            << "[1 2 3 4 5 6 7 8 9]" << true << QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("matrix without brackets")
            << "1 0 0 0 0 -1 0 1 0" << true << QList<float>{1, 0, 0, 0, 0, -1, 0, 1, 0};
        QTest::newRow("matrix of eight") << "[1 2 3 4 5 6 7 8]" << true << QList<float>{};
        QTest::newRow("matrix of a vector") << "[1 3 -10.1]" << true << QList<float>{};
    }
    void textForms() {
        QFETCH(QString, text);
        QFETCH(bool, matrix);
        QFETCH(QList<float>, values);
        const bool valid = !values.isEmpty();
        if (!matrix) {
            // The sevens occur in no valid vector row, so the comparison shows that a failed parse
            // leaves the target as it was, without half-written numbers.
            const Float3 untouched(7, 7, 7);
            Float3 v = untouched;
            QCOMPARE(parseVector(text, v), valid);
            QCOMPARE(v, valid ? Float3(values[0], values[1], values[2]) : untouched);
            return;
        }
        // A translation differs from the identity, so a failed parse that reset the matrix would
        // show. On success the same start value proves that the parts outside the 3 by 3 block are
        // overwritten as well.
        const Float4x4 untouched = Float4x4::translation(7, 7, 7);
        Float4x4 m = untouched;
        QCOMPARE(parseMatrix(text, m), valid);
        if (!valid) {
            QCOMPARE(m, untouched);
            return;
        }
        Float4x4 expected; // the identity outside the upper-left block
        for (int i = 0; i < 9; ++i)
            expected(i / 3, i % 3) = values[i];
        QCOMPARE(m, expected);
    }

    // The window pastes the camera in these forms: the text QString::arg writes for each
    // number, which the set commands read back to within its six digits.
    void textFormsWritten_data() {
        QTest::addColumn<Float3>("v");
        QTest::newRow("whole") << Float3(0, 0, -20);
        QTest::newRow("fractions") << Float3(0.1f, -0.4f, 2.5f);
        QTest::newRow("negative zero") << Float3(-0.0f, 0, 0);
        // More digits than the text keeps: 123456.7 is written as 123457, a relative error of
        // about 2.4e-6, which the tolerance of the read-back check allows.
        QTest::newRow("seven digits") << Float3(123456.7f, 0.1234565f, 1.0000005f);
        QTest::newRow("exponent form") << Float3(1e-7f, -3.5e20f, 1e6f);
    }
    void textFormsWritten() {
        QFETCH(Float3, v);
        const auto arg = [](float x) { return QString("%1").arg(double(x)); };
        QCOMPARE(vectorText(v), "[" + arg(v.x) + " " + arg(v.y) + " " + arg(v.z) + "]");
        Float3 back;
        QVERIFY(parseVector(vectorText(v), back));
        // Relative to the original b: rounding to six significant digits changes a number by at
        // most 5e-6 of its size, within the 1e-5 allowed. For b = 0 the tolerance is 0, so zeros
        // must come back as zeros.
        const auto near = [](float a, float b) { return qAbs(a - b) <= 1e-5f * qAbs(b); };
        QVERIFY(near(back.x, v.x) && near(back.y, v.y) && near(back.z, v.z));

        // Turning about a slanted axis and scaling the columns differently makes the matrix
        // unsymmetric, so swapping rows and columns in the text would be noticed.
        const Float4x4 m = Float4x4::rotation(Float3(1, 2, 3).normalized(), 0.7f) *
                           Float4x4::scaling(v.x, v.y, v.z);
        QString expected;
        for (int i = 0; i < 9; ++i)
            expected += (i ? " " : "[") + arg(m(i / 3, i % 3));
        QCOMPARE(matrixText(m), expected + "]");
        Float4x4 read;
        QVERIFY(parseMatrix(matrixText(m), read));
        for (int i = 0; i < 9; ++i)
            QVERIFY(near(read(i / 3, i % 3), m(i / 3, i % 3)));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBuilder)
#include "tst_builder.moc"
