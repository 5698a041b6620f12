// Which runs of boxes a frame draws: the chunks wholly outside the view are left out, the
// others drawn as few ranges as they make.

#include "gl/BoxChunks.h"

#include <QTest>

#include <limits>

using Tesserin::Base::Math::Float3;
using Tesserin::Gl::BoxChunks;
using Tesserin::Gl::ChunkPart;
using Tesserin::Gl::RecordRange;
using Tesserin::Gl::VisibleParts;
using Tesserin::Scene::BoxRecord;
using Tesserin::Scene::Camera;

Q_DECLARE_METATYPE(std::vector<RecordRange>)

namespace {

constexpr std::size_t n = BoxChunks::chunkSize;

// One chunk for each entry: its boxes all at `base` with edges `edge` along each axis.
std::vector<BoxRecord> chunksOf(const std::vector<std::pair<Float3, float>>& chunks) {
    std::vector<BoxRecord> boxes;
    for (const auto& [base, edge] : chunks)
        for (std::size_t i = 0; i < n; ++i)
            boxes.push_back({base, {edge, 0, 0}, {0, edge, 0}, {0, 0, edge}, {1, 1, 1, 1}});
    return boxes;
}

Camera::Matrix clipFromWorld(const Camera& camera) {
    Camera::Matrix clip{};
    const Camera::Matrix mv = camera.modelView(), pr = camera.projection();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                clip[std::size_t(c * 4 + r)] +=
                    pr[std::size_t(k * 4 + r)] * mv[std::size_t(c * 4 + k)];
    return clip;
}

} // namespace

class TestBoxChunks : public QObject {
    Q_OBJECT

private slots:
    void skipsOnlyChunksWhollyOutsideTheView_data() {
        QTest::addColumn<qulonglong>("first");
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<std::vector<RecordRange>>("drawn");
        // The chunks: in view, far to the right, behind the eye, across the whole view,
        // not a number, in view again.
        QTest::newRow("all") << qulonglong(0) << qulonglong(6 * n)
                             << std::vector<RecordRange>{{0, n}, {3 * n, 3 * n}};
        QTest::newRow("a part from inside a chunk")
            << qulonglong(n / 2) << qulonglong(n) << std::vector<RecordRange>{{n / 2, n / 2}};
        QTest::newRow("only hidden chunks")
            << qulonglong(n) << qulonglong(2 * n) << std::vector<RecordRange>{};
        QTest::newRow("past the last box")
            << qulonglong(5 * n) << qulonglong(2 * n) << std::vector<RecordRange>{{5 * n, n}};
    }

    void skipsOnlyChunksWhollyOutsideTheView() {
        QFETCH(qulonglong, first);
        QFETCH(qulonglong, count);
        QFETCH(std::vector<RecordRange>, drawn);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        BoxChunks chunks;
        chunks.build(chunksOf({{{0, 0, 0}, 1},
                               {{1000, 0, 0}, 1},
                               {{0, 0, 200}, 1},
                               {{-1000, -1000, 0}, 2000},
                               {{nan, 0, 0}, 1},
                               {{-2, 1, 0}, 1}}));
        Camera camera;
        camera.setViewport(800, 600);
        const std::vector<RecordRange> got = chunks.visible({first, count}, clipFromWorld(camera));
        QCOMPARE(got.size(), drawn.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].first, drawn[i].first);
            QCOMPARE(got[i].count, drawn[i].count);
        }
    }

    // The start camera shows about 31 pixels a unit at the origin, its eye 50 units away:
    // boxes of 0.01 span a third of a pixel there, boxes of 0.1 three pixels (six at most by
    // the bound).
    void chunksOfBoxesNarrowerThanTheLimitDrawAsPoints() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::vector<BoxRecord> boxes = chunksOf({{{0, 0, 0}, 0.01f},
                                                 {{0, 0, 0}, 0.1f},
                                                 {{0.5f, 0, 0}, 0.01f},
                                                 {{nan, 0, 0}, 0.01f},
                                                 {{0, 0.3f, 0}, 0.01f}});
        // The third chunk also reaches almost to the eye, where its boxes look large.
        boxes[2 * n + 1].base = {0, 0, 49.9f};
        BoxChunks chunks;
        chunks.build(boxes);
        Camera camera;
        camera.setViewport(800, 600);
        const VisibleParts parts =
            chunks.visibleParts({0, 5 * n}, {clipFromWorld(camera), 400, 300}, 3.0);
        QCOMPARE(parts.points.size(), std::size_t(2));
        QCOMPARE(parts.points[0].first, std::size_t(0));
        QCOMPARE(parts.points[0].count, n);
        QCOMPARE(parts.points[1].first, 4 * n);
        QCOMPARE(parts.faces.size(), std::size_t(1));
        QCOMPARE(parts.faces[0].first, n);
        QCOMPARE(parts.faces[0].count, 3 * n);
        // No limit: every chunk in view draws its faces.
        const VisibleParts none =
            chunks.visibleParts({0, 5 * n}, {clipFromWorld(camera), 400, 300}, 0.0);
        QVERIFY(none.points.empty());
        QCOMPARE(none.faces.size(), std::size_t(1));
        QCOMPARE(none.faces[0].count, 5 * n);
    }

    // Only chunks wholly in front of the near plane can be tested for being hidden (the GL
    // clips the part of their bounds nearer than that); those that cannot come first, the
    // others nearest first, and the bounds tested hold the chunk's boxes.
    void chunksInFrontOfTheEyeAreTestedNearestFirst() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Far, reaching through the near plane (the eye is at z = 50, the near plane at
        // 37.5), near, not a number.
        std::vector<BoxRecord> boxes =
            chunksOf({{{0, 0, -5}, 1}, {{0, 0, 30}, 1}, {{0, 0, 5}, 1}, {{nan, 0, 0}, 1}});
        boxes[n].dir3 = {0, 0, 10};
        BoxChunks chunks;
        chunks.build(boxes);
        Camera camera;
        camera.setViewport(800, 600);
        std::vector<ChunkPart> parts =
            chunks.visibleChunks({0, 4 * n}, {clipFromWorld(camera), 400, 300}, 0.0);
        sortNearestFirst(parts);
        QCOMPARE(parts.size(), std::size_t(4));
        const std::size_t order[4] = {n, 3 * n, 2 * n, 0};
        const bool testable[4] = {false, false, true, true};
        for (std::size_t i = 0; i < 4; ++i) {
            QCOMPARE(parts[i].range.first, order[i]);
            QCOMPARE(parts[i].testable, testable[i]);
        }
        QVERIFY(parts[2].nearest < parts[3].nearest);
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY(parts[3].low[axis] < (axis == 2 ? -5.0f : 0.0f));
            QVERIFY(parts[3].high[axis] > (axis == 2 ? -4.0f : 1.0f));
        }
    }

    void withoutChunksTheWholeRangeIsDrawn() {
        const BoxChunks none;
        const std::vector<RecordRange> got = none.visible({3, 7}, Camera::Matrix{});
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].first, std::size_t(3));
        QCOMPARE(got[0].count, std::size_t(7));
    }
};

QTEST_APPLESS_MAIN(TestBoxChunks)
#include "tst_boxchunks.moc"
