// Which runs of boxes a frame draws: the chunks wholly outside the view are left out, the
// others drawn as few ranges as they make.

#include "gl/BoxChunks.h"

#include <QTest>

#include <algorithm>
#include <limits>

using Tesserin::Base::Math::Float3;
using Tesserin::Gl::BoxChunks;
using Tesserin::Gl::ChunkPart;
using Tesserin::Gl::ChunkView;
using Tesserin::Gl::PointDraws;
using Tesserin::Gl::RecordRange;
using Tesserin::Scene::BoxRecord;
using Tesserin::Scene::Camera;

Q_DECLARE_METATYPE(std::vector<RecordRange>)
Q_DECLARE_METATYPE(std::vector<int>)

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

// One chunk of `rows` rows of n / rows boxes of edge `edge` side by side along x, the rows
// `edge` apart along y, from `base` on; `apart` puts every other box half a unit away instead.
std::vector<BoxRecord> rowsOf(Float3 base, float edge, std::size_t rows, bool apart = false) {
    std::vector<BoxRecord> boxes;
    const std::size_t perRow = n / rows;
    for (std::size_t i = 0; i < n; ++i) {
        const Float3 at = base + Float3(float(i % perRow) * edge + (apart && i % 2 ? 0.5f : 0.0f),
                                        float(i / perRow) * edge, 0);
        boxes.push_back({at, {edge, 0, 0}, {0, edge, 0}, {0, 0, edge}, {1, 1, 1, 1}});
    }
    return boxes;
}

// The chunks a frame draws, face by face and as points, neighbouring ranges merged.
struct VisibleParts {
    std::vector<RecordRange> faces;
    std::vector<RecordRange> points;
};

VisibleParts visibleParts(const BoxChunks& chunks, const RecordRange& range, const ChunkView& view,
                          double pointPixels) {
    VisibleParts parts;
    for (const ChunkPart& chunk : chunks.visibleChunks(range, view, pointPixels)) {
        std::vector<RecordRange>& to = chunk.points ? parts.points : parts.faces;
        if (!to.empty() && to.back().first + to.back().count == chunk.range.first)
            to.back().count += chunk.range.count;
        else
            to.push_back(chunk.range);
    }
    return parts;
}

bool sameRanges(const std::vector<RecordRange>& a, const std::vector<RecordRange>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.first == y.first && x.count == y.count;
           });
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
        const std::vector<RecordRange> got =
            visibleParts(chunks, {first, count}, {clipFromWorld(camera), 0, 0}, 0).faces;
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
            visibleParts(chunks, {0, 5 * n}, {clipFromWorld(camera), 400, 300}, 3.0);
        QCOMPARE(parts.points.size(), std::size_t(2));
        QCOMPARE(parts.points[0].first, std::size_t(0));
        QCOMPARE(parts.points[0].count, n);
        QCOMPARE(parts.points[1].first, 4 * n);
        QCOMPARE(parts.faces.size(), std::size_t(1));
        QCOMPARE(parts.faces[0].first, n);
        QCOMPARE(parts.faces[0].count, 3 * n);
        // No limit: every chunk in view draws its faces.
        const VisibleParts none =
            visibleParts(chunks, {0, 5 * n}, {clipFromWorld(camera), 400, 300}, 0.0);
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
            QCOMPARE(parts[i].testable(), testable[i]);
        }
        QVERIFY(parts[2].nearest < parts[3].nearest);
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY(parts[3].low[axis] < (axis == 2 ? -5.0f : 0.0f));
            QVERIFY(parts[3].high[axis] > (axis == 2 ? -4.0f : 1.0f));
        }
    }

    // Neighbours share a point where their union looks small enough, within the runs of
    // neighbours of a chunk (a row's end and the next row's start are no neighbours); boxes
    // that lie apart draw a point a box, and a chunk reaching past the view's edge draws face
    // by face (0 below), since a point whose middle lies beyond the edge is left out whole.
    void neighboursShareAPointWhereTheirUnionLooksSmall_data() {
        QTest::addColumn<int>("most");
        QTest::addColumn<std::vector<int>>("boxesPerPoint");
        // The chunks: tiny boxes in rows (four to a point), boxes whose pairs but not their
        // fours look small enough, tiny boxes every other one half a unit away (a run each,
        // too many runs), tiny boxes in rows across the view's right edge.
        QTest::newRow("up to four") << 4 << std::vector<int>{4, 2, 1, 0};
        QTest::newRow("up to two") << 2 << std::vector<int>{2, 2, 1, 0};
        QTest::newRow("one") << 1 << std::vector<int>{1, 1, 1, 0};
    }

    void neighboursShareAPointWhereTheirUnionLooksSmall() {
        QFETCH(int, most);
        QFETCH(std::vector<int>, boxesPerPoint);
        std::vector<BoxRecord> boxes;
        for (const auto& chunk :
             {rowsOf({0, 0, 0}, 0.01f, 64), rowsOf({0, 0, 0}, 0.04f, 64),
              rowsOf({0, 0, 0}, 0.01f, 64, true), rowsOf({12.6f, 0, 0}, 0.01f, 64)})
            boxes.insert(boxes.end(), chunk.begin(), chunk.end());
        BoxChunks chunks;
        chunks.build(boxes);
        Camera camera;
        camera.setViewport(800, 600);
        const std::vector<ChunkPart> parts =
            chunks.visibleChunks({0, 4 * n}, {clipFromWorld(camera), 400, 300}, 3.0, most);
        QCOMPARE(parts.size(), boxesPerPoint.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].points, boxesPerPoint[i] > 0);
            QCOMPARE(parts[i].boxesPerPoint, std::max(1, boxesPerPoint[i]));
        }
    }

    // The runs of neighbours of a part of a chunk: its rows, cut to the part; none where the
    // chunk has more runs than a point could gain from.
    void neighbourRunsAreTheRowsWithinThePart() {
        std::vector<BoxRecord> boxes = rowsOf({0, 0, 0}, 0.01f, 64);
        const std::vector<BoxRecord> apart = rowsOf({0, 0, 0}, 0.01f, 64, true);
        boxes.insert(boxes.end(), apart.begin(), apart.end());
        BoxChunks chunks;
        chunks.build(boxes);
        const std::vector<RecordRange> whole = chunks.neighbourRuns({0, n});
        QCOMPARE(whole.size(), std::size_t(64));
        for (std::size_t row = 0; row < 64; ++row) {
            QCOMPARE(whole[row].first, row * 64);
            QCOMPARE(whole[row].count, std::size_t(64));
        }
        QVERIFY(sameRanges(chunks.neighbourRuns({100, 100}), {{100, 28}, {128, 64}, {192, 8}}));
        QVERIFY(chunks.neighbourRuns({n, n}).empty());
    }

    // A run's boxes as points of `boxes` boxes, whole groups aligned to that many records,
    // the boxes before and after them a point each; neighbouring ranges merged.
    void runsSplitIntoAlignedGroups_data() {
        QTest::addColumn<std::vector<RecordRange>>("runs");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<std::vector<RecordRange>>("groups");
        QTest::addColumn<std::vector<RecordRange>>("heads");
        QTest::addColumn<std::vector<RecordRange>>("tails");
        using Ranges = std::vector<RecordRange>;
        QTest::newRow("aligned") << Ranges{{8, 8}} << 4 << Ranges{{2, 2}} << Ranges{} << Ranges{};
        QTest::newRow("before and after")
            << Ranges{{5, 10}} << 4 << Ranges{{2, 1}} << Ranges{{5, 3}} << Ranges{{12, 3}};
        QTest::newRow("shorter than a group")
            << Ranges{{5, 2}} << 4 << Ranges{} << Ranges{{5, 2}} << Ranges{};
        QTest::newRow("pairs") << Ranges{{3, 4}} << 2 << Ranges{{2, 1}} << Ranges{{3, 1}}
                               << Ranges{{6, 1}};
        QTest::newRow("runs one after another")
            << Ranges{{0, 8}, {8, 8}} << 4 << Ranges{{0, 4}} << Ranges{} << Ranges{};
        QTest::newRow("runs with heads and tails")
            << Ranges{{1, 6}, {7, 6}} << 2 << Ranges{{1, 2}, {4, 2}} << Ranges{{1, 1}, {7, 1}}
            << Ranges{{6, 1}, {12, 1}};
        QTest::newRow("a box a point")
            << Ranges{{3, 4}} << 1 << Ranges{{3, 4}} << Ranges{} << Ranges{};
    }

    void runsSplitIntoAlignedGroups() {
        QFETCH(std::vector<RecordRange>, runs);
        QFETCH(int, boxes);
        QFETCH(std::vector<RecordRange>, groups);
        QFETCH(std::vector<RecordRange>, heads);
        QFETCH(std::vector<RecordRange>, tails);
        PointDraws draws;
        for (const RecordRange& run : runs)
            addPointDraws(run, boxes, draws);
        QVERIFY(sameRanges(draws.groups, groups));
        QVERIFY(sameRanges(draws.heads, heads));
        QVERIFY(sameRanges(draws.tails, tails));
    }

    void withoutChunksTheWholeRangeIsDrawn() {
        const BoxChunks none;
        const std::vector<RecordRange> got =
            visibleParts(none, {3, 7}, {Camera::Matrix{}, 0, 0}, 0).faces;
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].first, std::size_t(3));
        QCOMPARE(got[0].count, std::size_t(7));
    }
};

QTEST_APPLESS_MAIN(TestBoxChunks)
#include "tst_boxchunks.moc"
