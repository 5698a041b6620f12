// The geometry every scene object emits, checked as data without a GL context.

#include "reference/Box.h"
#include "reference/Dot.h"
#include "reference/Grid.h"
#include "reference/Line.h"
#include "reference/Mesh.h"
#include "reference/Sphere.h"

#include "../support/Float3Text.h"

#include <QTest>

#include <memory>

using namespace Tesserin::Gl;

// QTest data columns need registered metatypes. Object3D cannot be copied, so the rows carry a
// shared_ptr, which can be.
Q_DECLARE_METATYPE(Float3)
Q_DECLARE_METATYPE(std::shared_ptr<Object3D>)

class TestSceneObjects : public QObject {
    Q_OBJECT

    static bool near(const Float3& a, const Float3& b) { return (a - b).length() < 1e-5f; }

private slots:
    void boxEmitsSixFacesWithOutwardNormalsInOrder() {
        // The base lies away from the origin, so corners given in world coordinates would fail the
        // comparisons below.
        const Box box({5, 6, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        const std::array<Quad, 6> q = box.quads();
        const Float3 normals[6] = {{0, 0, -1}, {0, 0, 1},  {-1, 0, 0},
                                   {1, 0, 0},  {0, -1, 0}, {0, 1, 0}};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(q[i].normal, normals[i]);
        // Faces are relative to base; a reversed quad sends its corners as D, C, B, A.
        QCOMPARE(q[0].vertices,
                 (std::array<Float3, 4>{{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}));
        // Here A is (0, 0, 1) and D is (1, 0, 1). Sent from D to A, the first two edges are (0, 1,
        // 0) and (-1, 0, 0), whose cross product is +z, out of the top face.
        QCOMPARE(q[1].vertices,
                 (std::array<Float3, 4>{{{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}}));
    }

    void boxNormalsFollowItsEdges() {
        // A sheared, scaled box: every face normal is unit length and points away from the
        // box centre.
        const Float3 d1(2, 0, 0), d2(1, 3, 0), d3(0, 1, 0.5f);
        // With the base at the origin, the relative corners can be compared directly with the
        // centre computed below.
        const Box box({}, d1, d2, d3);
        const Float3 centre = (d1 + d2 + d3) * 0.5f;
        for (const Quad& q : box.quads()) {
            QVERIFY(std::abs(q.normal.length() - 1.0f) < 1e-5f);
            // In a parallelogram the midpoint of two opposite corners is the centre of the face.
            const Float3 faceCentre = (q.vertices[0] + q.vertices[2]) * 0.5f;
            const Float3 out = faceCentre - centre;
            // For the face spanned by d1 and d2, the face centre is (1.5, 1.5, 0) and the box
            // centre (1.5, 2, 0.25), so out is (0, -0.5, -0.25). Its normal (0, 0, -1) gives a dot
            // product of 0.25, which is positive.
            QVERIFY(q.normal.x * out.x + q.normal.y * out.y + q.normal.z * out.z > 0.0f);
        }
    }

    // Two loops of four corners give eight edges, and four separate point pairs give the other
    // four.
    void gridEmitsTwelveEdges() {
        const Grid grid({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        const Grid::Lines l = grid.lines();
        QCOMPARE(l.bottomLoop,
                 (std::array<Float3, 4>{{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}));
        QCOMPARE(l.topLoop, (std::array<Float3, 4>{{{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}}));
        // Consecutive points form a pair along the third direction. The first pair runs from top
        // to bottom and the other three from bottom to top; the comparison fixes that order too.
        QCOMPARE(l.edges, (std::array<Float3, 8>{{{0, 0, 1},
                                                  {0, 0, 0},
                                                  {0, 1, 0},
                                                  {0, 1, 1},
                                                  {1, 1, 0},
                                                  {1, 1, 1},
                                                  {1, 0, 0},
                                                  {1, 0, 1}}}));
    }

    void meshEmitsFourSideFaces() {
        // A band from the unit square at z = 0 to a half-size square at z = 2.
        const Mesh mesh({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}, {0.5f, 0, 0}, {0, 0.5f, 0});
        const std::array<Quad, 4> q = mesh.quads();
        const Float3 e(0, 0, 2);
        QCOMPARE(q[0].vertices,
                 (std::array<Float3, 4>{{{}, {1, 0, 0}, e + Float3(0.5f, 0, 0), e}}));
        // The faces on the s2 side and the far s1 side send their corners reversed, so that
        // every normal points out of the band.
        QCOMPARE(q[1].vertices,
                 (std::array<Float3, 4>{{e, e + Float3(0, 0.5f, 0), {0, 1, 0}, {}}}));
        // The first edge is (0, 1, 0) and the next (-0.5, -0.5, 2). Their cross product is (2, 0,
        // 0.5), the direction expected of this face's normal below.
        QCOMPARE(q[2].vertices,
                 (std::array<Float3, 4>{
                     {{1, 0, 0}, {1, 1, 0}, e + Float3(0.5f, 0.5f, 0), e + Float3(0.5f, 0, 0)}}));
        QCOMPARE(q[3].vertices,
                 (std::array<Float3, 4>{
                     {e + Float3(0, 0.5f, 0), e + Float3(0.5f, 0.5f, 0), {1, 1, 0}, {0, 1, 0}}}));
        // Normals come from the first two edges only.
        QCOMPARE(q[0].normal, Float3(0, -1, 0));
        QCOMPARE(q[1].normal, Float3(-1, 0, 0));
        // The band narrows, so its far sides lean toward +z.
        QVERIFY(near(q[2].normal, Float3(2, 0, 0.5f).normalized()));
        QVERIFY(near(q[3].normal, Float3(0, 2, 0.5f).normalized()));
    }

    // The corners are kept as the object reports them, neither sorted nor widened to enclose the
    // shape.
    void boundCorners_data() {
        QTest::addColumn<std::shared_ptr<Object3D>>("object");
        QTest::addColumn<Float3>("from");
        QTest::addColumn<Float3>("to");
        QTest::newRow("box: base to far corner")
            << std::shared_ptr<Object3D>(new Box({1, 2, 3}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}))
            << Float3(1, 2, 3) << Float3(2, 4, 6);
        // The three directions add up to (1, 2, -1), so `to` lies below `from` in z.
        QTest::newRow("grid: base to far corner")
            << std::shared_ptr<Object3D>(new Grid({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1}))
            << Float3(0, 0, 0) << Float3(1, 2, -1);
        QTest::newRow("line: its end points")
            << std::shared_ptr<Object3D>(new Line({3, 2, 1}, {-1, 0, 4})) << Float3(3, 2, 1)
            << Float3(-1, 0, 4);
        QTest::newRow("dot: its position twice")
            << std::shared_ptr<Object3D>(new Dot({7, 8, 9})) << Float3(7, 8, 9) << Float3(7, 8, 9);
        // The sides reach 5 units along x and y, yet only the start and end base points are
        // reported.
        QTest::newRow("mesh: the two bases, though they do not enclose it")
            << std::shared_ptr<Object3D>(
                   new Mesh({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 1}, {5, 0, 0}, {0, 5, 0}))
            << Float3(0, 0, 0) << Float3(0, 0, 1);
        QTest::newRow("sphere: centre minus and plus the radius")
            << std::shared_ptr<Object3D>(new Sphere({1, 2, 3}, 0.5f)) << Float3(0.5f, 1.5f, 2.5f)
            << Float3(1.5f, 2.5f, 3.5f);
    }

    void boundCorners() {
        QFETCH(std::shared_ptr<Object3D>, object);
        QFETCH(Float3, from);
        QFETCH(Float3, to);
        // No row expects -9, so a corner that getBounds() left unwritten would fail.
        Float3 f(-9, -9, -9), t(-9, -9, -9);
        object->getBounds(f, t);
        QCOMPARE(f, from);
        QCOMPARE(t, to);
    }

    void degenerateQuadGetsFiniteUnitNormal_data() {
        QTest::addColumn<Float3>("a");
        QTest::addColumn<Float3>("b");
        QTest::addColumn<Float3>("c");
        QTest::addColumn<Float3>("d");
        QTest::addColumn<Float3>("expected"); // zero: any unit normal will do
        // With a and b equal, the remaining edges (1, 1, 0) and (-1, 0, 0) still span a triangle,
        // and their cross product is +z.
        QTest::newRow("collapsed first edge: the triangle's own normal")
            << Float3(0, 0, 0) << Float3(0, 0, 0) << Float3(1, 1, 0) << Float3(0, 1, 0)
            << Float3(0, 0, 1);
        // The edges from a to b and from a to d both lie along x, so their cross product is zero.
        // The edges meeting at c, (-1, 1, 0) and (2, -1, 0), give -z instead.
        QTest::newRow("parallel edges") << Float3(0, 0, 0) << Float3(1, 0, 0) << Float3(0, 1, 0)
                                        << Float3(2, 0, 0) << Float3(0, 0, -1);
        QTest::newRow("all corners equal")
            << Float3(1, 1, 1) << Float3(1, 1, 1) << Float3(1, 1, 1) << Float3(1, 1, 1) << Float3();
        // A box with one zero edge yields such a face: its corners coincide in pairs and leave
        // only a line, which fixes no single normal.
        QTest::newRow("flattened box face")
            << Float3(0, 0, 0) << Float3(0, 0, 0) << Float3(0, 1, 0) << Float3(0, 1, 0) << Float3();
        // Each coordinate fits in a float, but a product of two, about 9e76, becomes infinity, and
        // normalising that naively would give NaN.
        QTest::newRow("coordinates that overflow the cross product")
            << Float3(0, 0, 0) << Float3(3e38f, 0, 0) << Float3(3e38f, 3e38f, 0)
            << Float3(0, 3e38f, 0) << Float3();
    }

    void degenerateQuadGetsFiniteUnitNormal() {
        QFETCH(Float3, a);
        QFETCH(Float3, b);
        QFETCH(Float3, c);
        QFETCH(Float3, d);
        QFETCH(Float3, expected);
        // Both windings are tried, since reversing the corners changes which edges come first and
        // so which of them are degenerate.
        for (const Quad& q :
             {Tesserin::Scene::quad(a, b, c, d), Tesserin::Scene::reversedQuad(a, b, c, d)}) {
            QVERIFY(q.normal.isFinite());
            QVERIFY(std::abs(q.normal.length() - 1.0f) < 1e-5f);
        }
        if (expected != Float3()) {
            QVERIFY(near(Tesserin::Scene::quad(a, b, c, d).normal, expected));
            // The reversed winding faces the other way, hence the negated expectation.
            QVERIFY(near(Tesserin::Scene::reversedQuad(a, b, c, d).normal, -expected));
        }
    }

    // An alpha of exactly 1 counts as opaque, and 0.5 as translucent. Only the predicate that
    // draw() consults is checked, so no GL state is touched.
    void onlyTranslucentSpheresSwitchBlendingOn() {
        Sphere opaque({}, 1.0f), translucent({}, 1.0f);
        opaque.setColor({1, 0, 0}, 1.0f);
        translucent.setColor({1, 0, 0}, 0.5f);
        QVERIFY(!opaque.needsBlending());
        QVERIFY(translucent.needsBlending());
        // The alpha argument must land in the fourth component, the one needsBlending() reads.
        QCOMPARE(translucent.getColor(), (std::array<float, 4>{1, 0, 0, 0.5f}));
    }
};

// Runs without an application object, which these plain data checks do not need.
QTEST_APPLESS_MAIN(TestSceneObjects)
#include "tst_sceneobjects.moc"
