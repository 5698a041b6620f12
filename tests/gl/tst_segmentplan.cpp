// The draw calls a frame makes of the build order's runs: the build order itself while it
// takes few calls, else every batch's opaque elements first and the translucent runs in
// build order.

#include "gl/SegmentPlan.h"

#include <QTest>

using namespace Tesserin::Gl;

Q_DECLARE_METATYPE(std::vector<BatchRun>)
Q_DECLARE_METATYPE(std::vector<DrawSegment>)

namespace {

QString text(const std::vector<DrawSegment>& segments) {
    QStringList parts;
    for (const DrawSegment& s : segments)
        parts << QString("%1:%2+%3").arg(s.batch).arg(s.first).arg(s.count);
    return parts.join(' ');
}

constexpr bool opaque = false, translucent = true;

} // namespace

class TestSegmentPlan : public QObject {
    Q_OBJECT

private slots:
    void plansDrawCalls_data() {
        QTest::addColumn<std::vector<BatchRun>>("runs");
        QTest::addColumn<bool>("opaqueFirst");
        QTest::addColumn<std::vector<DrawSegment>>("segments");
        // At most three segments in build order.
        QTest::newRow("runs of one batch merge, whatever their alpha")
            << std::vector<BatchRun>{{0, 2, opaque}, {0, 3, translucent}, {0, 1, opaque}} << false
            << std::vector<DrawSegment>{{0, 0, 6}};
        QTest::newRow("batches taking turns, in build order")
            << std::vector<BatchRun>{{1, 2, opaque}, {0, 1, translucent}, {1, 4, opaque}} << false
            << std::vector<DrawSegment>{{1, 0, 2}, {0, 0, 1}, {1, 2, 4}};
        QTest::newRow("empty runs are skipped")
            << std::vector<BatchRun>{{1, 0, opaque}, {0, 1, opaque}, {1, 0, translucent}} << false
            << std::vector<DrawSegment>{{0, 0, 1}};
        // Spheres (1) behind glass boxes (0), in pairs: opaque first, then the glass.
        QTest::newRow("too many turns: opaque batches, then the glass in order")
            << std::vector<BatchRun>{{1, 1, opaque},      {0, 1, translucent}, {1, 1, opaque},
                                     {0, 1, translucent}, {1, 1, opaque},      {0, 1, translucent}}
            << true << std::vector<DrawSegment>{{1, 0, 3}, {0, 0, 3}};
        // Translucent runs of two batches keep their turns; each follows its batch's opaque
        // elements in the buffer.
        QTest::newRow("too many turns: translucent batches keep their order")
            << std::vector<BatchRun>{{0, 2, opaque}, {1, 1, translucent}, {0, 1, translucent},
                                     {1, 1, opaque}, {1, 2, translucent}, {0, 1, translucent},
                                     {2, 1, opaque}}
            << true << std::vector<DrawSegment>{{0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {1, 1, 1},
                                                {0, 2, 1}, {1, 2, 2}, {0, 3, 1}};
    }

    void plansDrawCalls() {
        QFETCH(std::vector<BatchRun>, runs);
        QFETCH(bool, opaqueFirst);
        QFETCH(std::vector<DrawSegment>, segments);
        const SegmentPlan plan = planSegments(runs, 3, 3);
        QCOMPARE(plan.opaqueFirst, opaqueFirst);
        QCOMPARE(text(plan.segments), text(segments));
    }

    void keepsTheBuildOrderPastManyTurns() {
        // A thousand translucent runs of two batches taking turns: a segment each.
        std::vector<BatchRun> runs;
        for (int i = 0; i < 2000; ++i)
            appendRun(runs, i % 2, 1, translucent);
        const SegmentPlan plan = planSegments(runs, 2);
        QVERIFY(plan.opaqueFirst);
        QCOMPARE(plan.segments.size(), std::size_t(2000));
        for (std::size_t i = 0; i < plan.segments.size(); ++i) {
            QCOMPARE(plan.segments[i].batch, int(i % 2));
            QCOMPARE(plan.segments[i].first, i / 2);
        }
    }

    void opaqueFirstKeepsEachPartInBuildOrder() {
        struct Record {
            int id;
            Tesserin::Scene::Rgba color;
        };
        const std::vector<Record> records = {
            {0, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 1}}, {2, {1, 1, 1, 0}}, {3, {1, 1, 1, 1}}};
        QList<int> ids;
        for (const Record& r : opaqueFirst(records))
            ids << r.id;
        QCOMPARE(ids, (QList<int>{1, 3, 0, 2}));
    }
};

QTEST_APPLESS_MAIN(TestSegmentPlan)

#include "tst_segmentplan.moc"
