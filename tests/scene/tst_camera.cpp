// The camera: its matrices, unprojecting pixels back into the world, and framing bounds.

#include "scene/Camera.h"
#include "scene/ViewSettings.h"

#include <QTest>

#include <cmath>

using namespace Tesserin::Scene;

// Checks the camera against numbers worked out independently of it: eye positions from a
// written-out formula, window positions at known edges and depths, and round trips from window to
// world and back. Most tests build their camera through one helper, so each starts from a fully
// stated translation, scale, rotation, pivot and viewport. Two tests share one table of cameras;
// the framing test has its own table of boxes and windows. Those tables carry vectors and matrices
// as QVariant values, so both types are registered before any test names them.
Q_DECLARE_METATYPE(Float3)
Q_DECLARE_METATYPE(Float4x4)

namespace {

// The tolerance is relative to b, the expected value, but never drops below the plain tolerance,
// so results near the origin are not held to an impossible precision. For b = (400, 300, 0), of
// length 500, the default allows a distance of 0.05.
bool near(const Float3& a, const Float3& b, float tolerance = 1e-4f) {
    return (a - b).length() <= tolerance * std::max(1.0f, b.length());
}

// Reads the matrix column by column, with the translation in elements 12 to 14. The bottom row is
// left out, so this suits only affine matrices such as the model-view, not the projection.
Float3 toEye(const Camera::Matrix& m, const Float3& p) {
    return Float3(float(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                  float(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                  float(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]));
}

Camera cameraWith(const Float3& translation, double scale, const Float4x4& rotation,
                  const Float3& pivot, int w = 800, int h = 600) {
    Camera c;
    c.translation = translation;
    c.scale = scale;
    c.rotation = rotation;
    c.pivot = pivot;
    c.setViewport(w, h);
    return c;
}

} // namespace

// Qt Test runs the private slots and pairs each with the slot of the same name plus _data.
// cameras() stays outside that section so that it serves as a shared table and is not run as a
// test.
class TestCamera : public QObject {
    Q_OBJECT

    void cameras() {
        QTest::addColumn<Float3>("translation");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Float4x4>("rotation");
        QTest::addColumn<Float3>("pivot");
        QTest::newRow("start") << Float3(0, 0, -20) << 0.4 << Float4x4() << Float3();
        QTest::newRow("turned, pivoted, moved")
            << Float3(3, -1, -25) << 1.7 << Float4x4::rotation({1, 2, 0.5f}, 0.9f)
            << Float3(2, 1, -4);
        // The far pivot is offset by the small scale: the world origin lies 40 units from it,
        // which shrinks to 2 in eye space.
        QTest::newRow("small scale, turned about z")
            << Float3(-2, 2, -12) << 0.05 << Float4x4::rotation({0, 0, 1}, 2.5f)
            << Float3(40, 0, 0);
    }

private slots:
    void worldPointsLandWhereTheFormulaSays_data() { cameras(); }
    void worldPointsLandWhereTheFormulaSays() {
        QFETCH(Float3, translation);
        QFETCH(double, scale);
        QFETCH(Float4x4, rotation);
        QFETCH(Float3, pivot);
        const Camera c = cameraWith(translation, scale, rotation, pivot);
        for (const Float3& p : {Float3(), Float3(1, 2, 3), Float3(-7, 0.5f, 11)}) {
            // The pivot is subtracted first, so it is the fixed point of rotation and scale and
            // lands exactly on the translation. In the "start" row, (1, 2, 3) becomes 0.4 * (1, 2,
            // 3) + (0, 0, -20) = (0.4, 0.8, -18.8).
            const Float3 expected = translation + float(scale) * (rotation * (p - pivot));
            QVERIFY(near(toEye(c.modelView(), p), expected));
        }
    }

    void theProjectionSpansTheFieldOfViewAndTheClippingRange() {
        Camera c = cameraWith({0, 0, 0}, 1.0, Float4x4(), {});
        Float3 w;
        // Straight ahead on the near and far planes: the viewport's centre, depths 0 and 1.
        QVERIFY(c.project({0, 0, -5}, w));
        QVERIFY(near(w, Float3(400, 300, 0)));
        QVERIFY(c.project({0, 0, -60}, w));
        QVERIFY(near(w, Float3(400, 300, 1)));
        // A point on the top edge of the 22-degree view reaches the top row; the width
        // follows the aspect ratio.
        const float up = 10.0f * std::tan(float(11.0 * M_PI / 180.0));
        // Half of the 22 degrees is 11, so at distance 10 the edge is about 1.944 up. It maps to y
        // = 0: window rows count downwards from the top.
        QVERIFY(c.project({0, up, -10}, w));
        QVERIFY(std::abs(w.y) < 1e-3f);
        QVERIFY(c.project({up * 800 / 600, 0, -10}, w));
        QVERIFY(std::abs(w.x - 800) < 1e-2f);
    }

    void unprojectReversesProject_data() { cameras(); }
    void unprojectReversesProject() {
        QFETCH(Float3, translation);
        QFETCH(double, scale);
        QFETCH(Float4x4, rotation);
        QFETCH(Float3, pivot);
        Camera c = cameraWith(translation, scale, rotation, pivot);
        // Window coordinates stay in logical pixels whatever the device pixel ratio, so the same
        // points must survive the round trip at both ratios.
        for (double ratio : {1.0, 2.0}) {
            c.setViewport(800, 600, ratio);
            for (const Float3& window :
                 {Float3(10, 20, 0), Float3(400, 300, 0.5f), Float3(799, 599, 0.9f)}) {
                Float3 world, back;
                QVERIFY(c.unproject(window.x, window.y, window.z, world));
                QVERIFY(c.project(world, back));
                QVERIFY2(near(back, window, 1e-3f), qPrintable(QString("ratio %1").arg(ratio)));
            }
        }
        // Relies on 2.0 being the last ratio of the loop: 800 by 600 logical pixels make 1600 by
        // 1200 device pixels.
        QCOMPARE(c.deviceViewport(), (std::array<int, 4>{0, 0, 1600, 1200}));
    }

    // Scale 0 collapses the whole world onto one eye point, so the matrix has no inverse. The call
    // must return false and leave the output as it was, which the 9s make visible.
    void aSingularCameraUnprojectsNothing() {
        const Camera c = cameraWith({0, 0, -20}, 0.0, Float4x4(), {});
        Float3 out(9, 9, 9);
        QVERIFY(!c.unproject(10, 10, 1.0, out));
        QCOMPARE(out, Float3(9, 9, 9));
    }

    void aZeroHeightKeepsTheViewport() {
        Camera c;
        c.setViewport(300, 200);
        const Camera::Matrix before = c.projection();
        // A height of 0 has no aspect ratio, so the call must change neither the stored height nor
        // the projection.
        c.setViewport(300, 0);
        QCOMPARE(c.viewportHeight(), 200);
        QCOMPARE(c.projection(), before);
    }

    // The script's camera replaces only what the script set; the projection and viewport stay.
    void scriptCameraReplacesWhatTheScriptSet() {
        const Camera start =
            cameraWith({1, 2, -30}, 0.5, Float4x4::rotation({0, 1, 0}, 0.3f), {3, 0, 0}, 640, 480);
        ViewSettings settings;
        // Each setting is optional; with none set, the result equals the camera passed in.
        QCOMPARE(withScriptCamera(start, settings), start);
        settings.scale = 2.0;
        settings.pivot = Float3(0, 1, 0);
        const Camera moved = withScriptCamera(start, settings);
        QCOMPARE(moved.scale, 2.0);
        QCOMPARE(moved.pivot, Float3(0, 1, 0));
        QCOMPARE(moved.translation, start.translation);
        QCOMPARE(moved.rotation, start.rotation);
        QCOMPARE(moved.viewportWidth(), 640);
        settings.translation = Float3(0, 0, -5);
        settings.rotation = Float4x4::rotation({1, 0, 0}, 1.0f);
        const Camera all = withScriptCamera(start, settings);
        QCOMPARE(all.translation, Float3(0, 0, -5));
        QCOMPARE(all.rotation, *settings.rotation);
    }

    void resetViewKeepsTheProjection() {
        Camera c = cameraWith({1, 2, 3}, 2.0, Float4x4::rotation({1, 0, 0}, 1.0f), {1, 1, 1});
        c.resetView();
        QCOMPARE(c, cameraWith({0, 0, -20}, 0.4, Float4x4(), {}));
    }

    void fitToBoundsShowsEveryCorner_data() {
        QTest::addColumn<Float3>("min");
        QTest::addColumn<Float3>("max");
        QTest::addColumn<Float4x4>("rotation");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("unit cube") << Float3() << Float3(1, 1, 1) << Float4x4() << 800 << 600;
        QTest::newRow("far away and huge, turned")
            << Float3(900, -40, 300) << Float3(1400, 600, 320)
            << Float4x4::rotation({1, 1, 0}, 0.8f) << 800 << 600;
        QTest::newRow("tiny, in a tall window")
            << Float3(-1e-3f, 0, 0) << Float3(1e-3f, 1e-3f, 2e-3f)
            << Float4x4::rotation({0, 1, 0}, 2.0f) << 200 << 900;
        QTest::newRow("a long rod in a wide window")
            << Float3(-50, 0, 0) << Float3(50, 0.1f, 0.1f) << Float4x4() << 1600 << 300;
    }

    void fitToBoundsShowsEveryCorner() {
        QFETCH(Float3, min);
        QFETCH(Float3, max);
        QFETCH(Float4x4, rotation);
        QFETCH(int, width);
        QFETCH(int, height);
        // Translation, scale and pivot start far from any sensible framing, so the fit has to
        // replace them; only the rotation must survive.
        Camera c = cameraWith({7, 7, -3}, 5.0, rotation, {-100, 0, 0}, width, height);
        Bounds b;
        b.include(min);
        b.include(max);
        c.fitToBounds(b);
        QCOMPARE(c.rotation, rotation);
        // Each extreme starts at the opposite edge, so the first corner inside the viewport
        // already narrows it.
        float left = float(width), right = 0, top = float(height), bottom = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the index choose max or min per axis: corner 5 is max x, min y,
            // max z.
            const Float3 p(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y,
                           corner & 4 ? max.z : min.z);
            Float3 w;
            QVERIFY(c.project(p, w));
            QVERIFY2(w.x >= 0 && w.x <= width && w.y >= 0 && w.y <= height,
                     qPrintable(QString("corner %1 at %2, %3").arg(corner).arg(w.x).arg(w.y)));
            QVERIFY2(w.z > 0 && w.z < 1, "a corner is clipped away in depth");
            left = std::min(left, w.x);
            right = std::max(right, w.x);
            top = std::min(top, w.y);
            bottom = std::max(bottom, w.y);
        }
        // Framed, not lost in the middle: it nearly fills the viewport in one direction.
        QVERIFY(std::max((right - left) / width, (bottom - top) / height) > 0.8f);
    }

    void fitToBoundsOfNothingOrOnePoint() {
        Camera c = cameraWith({1, 2, -30}, 3.0, Float4x4(), {});
        const Camera before = c;
        // Empty bounds leave the camera untouched.
        c.fitToBounds(Bounds());
        QCOMPARE(c, before);
        Bounds point;
        point.include({4, 5, 6});
        c.fitToBounds(point);
        // A single point has no size to derive a scale from, so the scale is kept and the point is
        // only centred.
        QCOMPARE(c.scale, 3.0);
        Float3 w;
        QVERIFY(c.project({4, 5, 6}, w));
        // The expected depth is taken from the result itself, so only the centring in x and y is
        // compared.
        QVERIFY(near(w, Float3(400, 300, w.z)));
    }
};

QTEST_APPLESS_MAIN(TestCamera)
#include "tst_camera.moc"
