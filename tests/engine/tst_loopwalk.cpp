#include "engine/build/LoopWalk.h"

#include <QTest>

#include <limits>
#include <vector>

using namespace Tesserin::Engine;

namespace {

// Loops whose steps do not commute and round on every step, so any change in the order or
// grouping of the steps shows in the numbers.
Transformation turnAndMove(double angle, double x) {
    Transformation t = Transformation::rotateZ(angle);
    t.combine(Transformation::translateX(x));
    t.combine(Transformation::hsvChange(37.3f, 0.97f, 1.01f, 0.99f));
    return t;
}

// The loops as an action holds them: a list of pointers to the packed loops.
class Pointed {
public:
    explicit Pointed(const QList<TransformationLoop>& loops) {
        for (const TransformationLoop& loop : loops)
            pointers.push_back(PackedLoop::pack(arena, loop));
    }
    operator LoopList() const { return {pointers.data(), qsizetype(pointers.size())}; }

private:
    ModelArena arena;
    std::vector<const PackedLoop*> pointers;
};

QList<TransformationLoop> loopsOf(const QList<int>& counts) {
    QList<TransformationLoop> loops;
    for (qsizetype k = 0; k < counts.size(); ++k) {
        Transformation t = turnAndMove(0.1 + 0.37 * double(k), 0.3 + 0.11 * double(k));
        if (k % 2)
            t.combine(Transformation::scale(0.93, 1.07, 0.99));
        loops.append(TransformationLoop(counts[k], t));
    }
    return loops;
}

// The combinations written out: an odometer over the counters, the first fastest, and in
// each the loops' steps applied one at a time from the start, counter[j] times each.
QList<Placement> odometer(const QList<TransformationLoop>& loops, const Placement& start,
                          qsizetype limit) {
    QList<Placement> states;
    QList<int> counter(loops.size(), 1);
    while (states.size() < limit) {
        Placement p = start;
        for (qsizetype j = 0; j < loops.size(); ++j) {
            for (int c = 0; c < counter[j]; ++c)
                loops[j].transformation.applyTo(p);
        }
        states.append(p);
        qsizetype k = 0;
        for (; k < loops.size(); ++k) {
            if (++counter[k] <= std::max(1, loops[k].count))
                break;
            counter[k] = 1;
        }
        if (k == loops.size())
            break;
    }
    return states;
}

bool sameNumbers(const Placement& a, const Placement& b) {
    return a.matrix == b.matrix && a.hue == b.hue && a.saturation == b.saturation &&
           a.brightness == b.brightness && a.alpha == b.alpha;
}

} // namespace

class TestLoopWalk : public QObject {
    Q_OBJECT
private slots:
    // Exactly the numbers and the order of applying every step one by one, also when only
    // the first `count` combinations are asked for.
    void matchesTheStepByStepOdometer_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("count"); // combinations asked for
        QTest::newRow("one loop") << QList<int>{5} << 5;
        QTest::newRow("two loops") << QList<int>{3, 4} << 12;
        QTest::newRow("three loops, counts 0 and below run once") << QList<int>{2, 0, 3, -7} << 6;
        QTest::newRow("four loops") << QList<int>{2, 3, 2, 3} << 36;
        QTest::newRow("cut inside the first loop") << QList<int>{5, 3, 2} << 4;
        QTest::newRow("cut inside the second loop") << QList<int>{3, 4, 2} << 7;
        QTest::newRow("cut at the end of the second loop") << QList<int>{3, 4, 2} << 12;
        QTest::newRow("count-1 loops after the last that moves") << QList<int>{4, 1, 1} << 4;
    }
    void matchesTheStepByStepOdometer() {
        QFETCH(QList<int>, counts);
        QFETCH(int, count);
        const QList<TransformationLoop> loops = loopsOf(counts);
        Placement start;
        start.hue = 100;
        start.saturation = 0.5f;
        const QList<Placement> expected = odometer(loops, start, count);
        QCOMPARE(expected.size(), qsizetype(count));

        QList<Placement> got;
        LoopWalk walk;
        walk.run(Pointed(loops), count, start, [&](const Placement& p) { got.append(p); });
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(sameNumbers(got[i], expected[i]), qPrintable(QString::number(i)));
    }

    // Thousands of loops are walked without recursion; products past 2^63 saturate.
    void manyLoopsAndHugeCounts() {
        QList<TransformationLoop> many(20'000,
                                       TransformationLoop(1, Transformation::translateX(1)));
        LoopWalk walk;
        QList<Placement> got;
        walk.run(Pointed(many), 1, Placement(), [&](const Placement& p) { got.append(p); });
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].matrix(0, 3), 20'000.0f);
        walk.release(); // those loops are gone: others may take their place

        const qsizetype cap = std::numeric_limits<qsizetype>::max();
        const QList<TransformationLoop> huge(
            4, TransformationLoop(2'000'000'000, Transformation::translateY(1)));
        QCOMPARE(LoopWalk::combinations(Pointed(huge), cap), cap);
        QCOMPARE(LoopWalk::combinations(Pointed(huge), 1000), qsizetype(1000));
        QCOMPARE(LoopWalk::combinations(Pointed(loopsOf({2, 0, 3})), cap), qsizetype(6));
        got.clear();
        walk.run(Pointed(huge), 3, Placement(), [&](const Placement& p) { got.append(p); });
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[2].matrix(1, 3), 6.0f); // counter (3, 1, 1, 1)
    }

    // The walk asks whether to stop every pollSteps steps or so, and after every combination
    // that costs more, telling the steps since it last asked, and ends at the first yes.
    void walksCanBeStopped_data() {
        QTest::addColumn<int>("laterLoops");
        QTest::addColumn<qsizetype>("stepsPerAsk");
        QTest::addColumn<int>("visitsPerAsk");
        QTest::newRow("one loop: every pollSteps combinations")
            << 0 << LoopWalk::pollSteps << int(LoopWalk::pollSteps);
        QTest::newRow("30,000 loops after the moving one: every combination")
            << 30'000 << qsizetype(30'001) << 1;
    }
    void walksCanBeStopped() {
        QFETCH(int, laterLoops);
        QFETCH(qsizetype, stepsPerAsk);
        QFETCH(int, visitsPerAsk);
        QList<TransformationLoop> loops{TransformationLoop(20'000, Transformation::translateX(1))};
        loops += QList<TransformationLoop>(laterLoops,
                                           TransformationLoop(1, Transformation::translateY(1)));
        LoopWalk walk;
        int visits = 0;
        QList<qsizetype> asked;
        const bool finished = walk.run(
            Pointed(loops), 20'000, Placement(), [&](const Placement&) { ++visits; },
            [&](qsizetype steps) {
                asked << steps;
                return asked.size() == 5;
            });
        QVERIFY(!finished);
        QCOMPARE(visits, 5 * visitsPerAsk);
        QCOMPARE(asked, QList<qsizetype>(5, stepsPerAsk));
    }
};

QTEST_GUILESS_MAIN(TestLoopWalk)
#include "tst_loopwalk.moc"
