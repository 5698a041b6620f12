// The geometry of the primitives as data: faces and their normals, grid edges, and the
// tessellated sphere.

#include "scene/Geometry.h"

#include <QTest>

#include <cmath>

using namespace Tesserin::Scene;

// QTest::addColumn and QFETCH pass row values through QVariant, so Float3 must be a registered
// metatype before it can be a column type.
Q_DECLARE_METATYPE(Float3)

namespace {

// The tests read only its sign: positive means that the two vectors lie less than 90 degrees
// apart.
float dot(const Float3& a, const Float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool unit(const Float3& n) {
    return std::abs(n.length() - 1.0f) < 1e-5f;
}

// The mean of the four corners. For a twisted face whose corners do not share a plane it is still
// a point in the middle of them, which is enough for an inside or outside test.
Float3 centreOf(const Quad& q) {
    return (q.vertices[0] + q.vertices[1] + q.vertices[2] + q.vertices[3]) * 0.25f;
}

// The winding's own normal: counter-clockwise corners seen from where it points.
Float3 windingNormal(const Float3& a, const Float3& b, const Float3& c) {
    // Not normalised: its length is twice the triangle's area, which sphereTessellation relies on.
    // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), area 0.5.
    return Float3::cross(b - a, c - a);
}

} // namespace

// Each test calls the plain geometry functions and checks the result against properties worked out
// here: outward normals, winding, area and corner order. No state is kept between tests.
class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void boxFacesAtAnOrigin() {
        // The same six faces as at the origin, moved; normals point out of the box.
        const Float3 origin(5, 6, 7), d1(2, 0, 0), d2(1, 3, 0), d3(0, 1, 0.5f);
        // The edges are sheared, so the face normals are not simply the coordinate axes. All
        // coordinates are whole or half numbers, so adding the origin is exact in float and the
        // comparison below needs no tolerance.
        const std::array<Quad, 6> atZero = boxQuads({}, d1, d2, d3);
        const std::array<Quad, 6> moved = boxQuads(origin, d1, d2, d3);
        const Float3 centre = origin + (d1 + d2 + d3) * 0.5f;
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(moved[i].normal, atZero[i].normal);
            for (int k = 0; k < 4; ++k)
                QCOMPARE(moved[i].vertices[k], atZero[i].vertices[k] + origin);
            QVERIFY(unit(moved[i].normal));
            // The vector from the box's centre, here (6.5, 8, 7.25), to a face's centre leaves the
            // box through that face, so an outward normal has a positive product with it.
            QVERIFY(dot(moved[i].normal, centreOf(moved[i]) - centre) > 0.0f);
        }
    }

    // s1 and s2 span the start of the band, e leads from the start base to the end base, and e1
    // and e2 span the end.
    void meshFacesPointOutOfTheBand_data() {
        QTest::addColumn<Float3>("s1");
        QTest::addColumn<Float3>("s2");
        QTest::addColumn<Float3>("e");
        QTest::addColumn<Float3>("e1");
        QTest::addColumn<Float3>("e2");
        QTest::newRow("straight tube") << Float3(1, 0, 0) << Float3(0, 1, 0) << Float3(0, 0, 3)
                                       << Float3(1, 0, 0) << Float3(0, 1, 0);
        // The end square turned by 30 degrees about the band's axis, and narrowed.
        const float c = std::cos(0.5236f), s = std::sin(0.5236f);
        // The edges shrink from length 2 to 1.5 while turning, so the four corners of a side do
        // not lie in one plane.
        QTest::newRow("twisted, tapering band")
            << Float3(2, 0, 0) << Float3(0, 2, 0) << Float3(0.3f, 0.2f, 4)
            << Float3(1.5f * c, 1.5f * s, 0) << Float3(-1.5f * s, 1.5f * c, 0);
        // The start section is a thin parallelogram of area 0.2, and e1 also tilts the end out of
        // the plane of the start.
        QTest::newRow("flat ribbon, sheared")
            << Float3(1, 0, 0) << Float3(0.5f, 0.2f, 0) << Float3(0, 0, 2) << Float3(1, 0, 0.3f)
            << Float3(0.5f, 0.2f, 0);
    }

    void meshFacesPointOutOfTheBand() {
        QFETCH(Float3, s1);
        QFETCH(Float3, s2);
        QFETCH(Float3, e);
        QFETCH(Float3, e1);
        QFETCH(Float3, e2);
        const Float3 origin(1, -2, 3);
        // The mean of the eight corners: e counts in all four end corners, each edge in two of the
        // eight, hence e twice and a quarter. The straight tube gives (0.5, 0.5, 1.5) plus the
        // origin, (1.5, -1.5, 4.5).
        const Float3 centre = origin + (s1 + s2 + e + e + e1 + e2) * 0.25f;
        for (const Quad& q : meshQuads(origin, s1, s2, e, e1, e2)) {
            QVERIFY(unit(q.normal));
            QVERIFY2(dot(q.normal, centreOf(q) - centre) > 0.0f, "a face points into the band");
            // The corners turn counter-clockwise seen from outside, agreeing with the normal.
            const Float3 w = windingNormal(q.vertices[0], q.vertices[1], q.vertices[3]);
            // Corners 1 and 3 are the two neighbours of corner 0, so w is taken from the two edges
            // that meet there.
            QVERIFY(dot(w, q.normal) > 0.0f);
        }
    }

    void gridLinesAtAnOrigin() {
        const GridLines l = gridLines({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        // The order is part of the check: base, then the second edge added, then both, then the
        // first edge alone. The top loop repeats it one third edge higher.
        QCOMPARE(l.bottomLoop,
                 (std::array<Float3, 4>{{{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 1, 1}}}));
        QCOMPARE(l.topLoop, (std::array<Float3, 4>{{{1, 1, 2}, {1, 2, 2}, {2, 2, 2}, {2, 1, 2}}}));
        QCOMPARE(l.edges[0], Float3(1, 1, 2));
        // The last entry is the fourth top corner, as entry 0 is the first.
        QCOMPARE(l.edges[7], Float3(2, 1, 2));
    }

    void sphereTessellation_data() {
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("triangles");
        // Two fans of 7 and five strips of 7 quads, as the view draws spheres.
        QTest::newRow("the view's sphere") << viewSphereDetail << 84;
        // For detail n the count is 2n for the two fans plus 2n(n - 2) for the strips: 48 + 1056 =
        // 1104 here, and 6 + 6 = 12 for n = 3.
        QTest::newRow("finer") << 24 << 2 * 24 + 2 * 24 * 22;
        QTest::newRow("too coarse is raised to 3") << 1 << 12;
    }

    void sphereTessellation() {
        QFETCH(int, detail);
        QFETCH(int, triangles);
        const Float3 centre(1, 2, 3);
        const float radius = 0.5f;
        std::vector<Triangle> out;
        appendSphereTriangles(out, centre, radius, detail);
        QCOMPARE(int(out.size()), triangles);
        // The predicted count must apply the same minimum as the tessellation: a detail of 1 gives
        // 12 from both.
        QCOMPARE(sphereTriangleCount(detail), triangles);
        double area = 0.0;
        for (const Triangle& t : out) {
            for (int k = 0; k < 3; ++k) {
                QVERIFY(unit(t.normals[k]));
                // Every corner on the sphere, its normal along the radius.
                const Float3 r = t.vertices[k] - centre;
                QVERIFY(std::abs(r.length() - radius) < 1e-5f);
                QVERIFY((r * (1.0f / radius) - t.normals[k]).length() < 1e-5f);
            }
            const Float3 w = windingNormal(t.vertices[0], t.vertices[1], t.vertices[2]);
            // w is perpendicular to the triangle's plane, so any of the three corners would give
            // the same product.
            QVERIFY2(dot(w, t.vertices[0] - centre) > 0.0f, "a triangle faces inward");
            area += 0.5 * w.length();
        }
        // Closed and without overlaps: the area approaches the sphere's from below.
        const double sphereArea = 4.0 * M_PI * radius * radius;
        QVERIFY(area < sphereArea);
        // The sphere's area is pi here, so the view's sphere and finer ones must exceed about
        // 2.67, while the 12 triangles of the coarsest need only 0.94.
        QVERIFY(area > (detail >= viewSphereDetail ? 0.85 : 0.3) * sphereArea);
    }

    void previewCornersAreWhatTheViewReports() {
        // A sphere's first corner is its centre less the radius on each axis.
        QCOMPARE(previewCorners(SphereRecord{{1, 2, 3}, 0.5f, {}}).from, Float3(0.5f, 1.5f, 2.5f));
        QCOMPARE(previewCorners(BoxRecord{{1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {}}).to,
                 Float3(2, 4, 6));
        const MeshRecord mesh{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 1}, {5, 0, 0}, {0, 5, 0}, {}};
        // The end base point, not the far corner (5, 5, 1), so these two points do not bound the
        // mesh.
        QCOMPARE(previewCorners(mesh).to, Float3(0, 0, 1));
    }
};

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
