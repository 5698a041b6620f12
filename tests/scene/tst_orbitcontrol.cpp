// Pointer motion turned into camera motion, headless: the start camera on a 400 x 300 view,
// the pointer at its centre unless a row says otherwise.

#include "scene/OrbitControl.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tesserin::Scene;

// Lets the translation column of gestures_data hold a Float3.
Q_DECLARE_METATYPE(Float3)

namespace {

// Compares by distance, since the camera's translation is in float and a pan is the result of
// arithmetic.
bool near(const Float3& a, const Float3& b) {
    return (a - b).length() < 1e-4f;
}

// Checks the upper left 3 x 3 part only. Pairing each column with the next, wrapping from 2 to 0,
// covers all three pairs.
bool orthonormal(const Float4x4& m) {
    for (int c = 0; c < 3; ++c) {
        const Float3 column(m(0, c), m(1, c), m(2, c));
        if (std::abs(column.length() - 1.0f) > 1e-4f)
            return false;
        const Float3 next(m(0, (c + 1) % 3), m(1, (c + 1) % 3), m(2, (c + 1) % 3));
        if (std::abs(column.x * next.x + column.y * next.y + column.z * next.z) > 1e-4f)
            return false;
    }
    return true;
}

} // namespace

// The gestures table pins how far each motion moves the scale and translation and whether it
// rotates at all; motionsFollowThePointer then pins the direction of the rotations. Each row
// starts from a new camera, so rows do not affect one another.
class TestOrbitControl : public QObject {
    Q_OBJECT

private slots:
    // The columns from applied on hold what is expected after the gesture: its return value, the
    // scale, the translation, and whether the rotation changed.
    void gestures_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<double>("startScale");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Float3>("translation");
        QTest::addColumn<bool>("rotated");
        const Float3 start(0, 0, -20);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("turn") << "turn" << 0.4 << 0.1 << 0.1 << true << 0.4 << start << true;
        QTest::newRow("turn, degenerate camera") // scale 0: no axes, nothing turns
            << "turn" << 0.0 << 0.1 << 0.1 << false << 0.0 << start << false;
        // The vertical part of the drag changes the scale and the horizontal part rolls; the rows
        // below have no horizontal part and so expect no rotation.
        QTest::newRow("zoom and roll")
            << "zoom" << 0.4 << 0.1 << 0.1 << true << 0.8 << start << true;
        QTest::newRow("zoom stops at the minimum")
            << "zoom" << 0.4 << 0.0 << -1.0 << true << 0.01 << start << false;
        // Even a drag of no length applies the minimum, so 0.005 becomes 0.01.
        QTest::newRow("zoom lifts a scale below the minimum")
            << "zoom" << 0.005 << 0.0 << 0.0 << true << 0.01 << start << false;
        // Pointer y grows downwards and world y upwards, hence the opposite signs; the depth of
        // -20 stays.
        QTest::newRow("pan") << "pan" << 0.4 << 0.1 << 0.1 << true << 0.4
                             << Float3(6.4f, -6.4f, -20) << false;
        // The wheel's delta is dx * 1200: 120 is one notch.
        QTest::newRow("wheel out")
            << "wheel" << 0.4 << 0.1 << 0.0 << true << 0.4 - 0.015 << start << false;
        QTest::newRow("wheel in") << "wheel" << 0.4 << -0.1 << 0.0 << true << 0.4 + 0.015 << start
                                  << false;
        // One notch takes 0.02 to 0.02 - 0.015 = 0.005, which is kept rather than raised to 0.01.
        QTest::newRow("wheel may step below the minimum")
            << "wheel" << 0.02 << 0.1 << 0.0 << true << 0.005 << start << false;
        // This delta would enlarge the picture, yet at or below the minimum the wheel does nothing
        // and returns false.
        QTest::newRow("wheel at the minimum")
            << "wheel" << 0.01 << -0.1 << 0.0 << false << 0.01 << start << false;
        QTest::newRow("wheel below the minimum")
            << "wheel" << 0.005 << -0.1 << 0.0 << false << 0.005 << start << false;
        QTest::newRow("wheel on a NaN scale")
            << "wheel" << nan << -0.1 << 0.0 << false << nan << start << false;
    }

    void gestures() {
        QFETCH(QString, gesture);
        QFETCH(double, startScale);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, applied);
        QFETCH(double, scale);
        QFETCH(Float3, translation);
        QFETCH(bool, rotated);
        Camera camera;
        camera.setViewport(400, 300);
        camera.scale = startScale;
        // Only turn and wheel report whether they did anything. Zoom and pan leave this true, so
        // their rows must expect applied to be true.
        bool done = true;
        if (gesture == "turn")
            done = OrbitControl::turn(camera, dx, dy, 200, 150);
        else if (gesture == "zoom")
            OrbitControl::zoomAndRoll(camera, dx, dy, 200, 150);
        else if (gesture == "pan")
            OrbitControl::pan(camera, dx, dy);
        else
            done = OrbitControl::wheel(camera, int(std::lround(dx * 1200)));
        QCOMPARE(done, applied);
        // NaN compares unequal to everything, itself included, so the difference test below could
        // not accept it.
        if (std::isnan(scale))
            QVERIFY(std::isnan(camera.scale));
        else
            QVERIFY2(std::abs(camera.scale - scale) < 1e-12,
                     qPrintable(QString::number(camera.scale)));
        QVERIFY(near(camera.translation, translation));
        // A camera that was never turned holds the default matrix, so any difference from it means
        // a rotation.
        QCOMPARE(camera.rotation != Float4x4(), rotated);
        QVERIFY(orthonormal(camera.rotation));
        // None of the gestures may move the pivot.
        QCOMPARE(camera.pivot, Float3());
    }

    // The world under the pointer follows it: dragging right brings its front (+z) round to
    // the right, dragging down brings it down; a roll to the right turns the world
    // anticlockwise as the viewer sees it, about the line of sight.
    void motionsFollowThePointer() {
        Camera camera;
        camera.setViewport(400, 300);
        QVERIFY(OrbitControl::turn(camera, 0.1, 0.0, 200, 150));
        // Column 2 is where the world's +z axis ends up, and row 0 is its x part: positive means
        // that the front has moved right.
        QVERIFY(camera.rotation(0, 2) > 0.1f);

        // Without the reset the next turn would add to the last one, and the signs would no longer
        // speak for one motion alone.
        camera.resetView();
        QVERIFY(OrbitControl::turn(camera, 0.0, 0.1, 200, 150));
        QVERIFY(camera.rotation(1, 2) < -0.1f);

        camera.resetView();
        OrbitControl::zoomAndRoll(camera, 0.1, 0.0, 200, 150);
        // The x axis has gained a positive y part, so the right side of the world has risen:
        // anticlockwise.
        QVERIFY(camera.rotation(1, 0) > 0.1f);
        QVERIFY(std::abs(camera.rotation(2, 2) - 1.0f) < 1e-4f); // about the line of sight
    }
};

QTEST_GUILESS_MAIN(TestOrbitControl)
#include "tst_orbitcontrol.moc"
