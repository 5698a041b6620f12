/*
 * Checks how a Transformation is built, combined and applied to a BuildState. The tests call the
 * static factories, join two results with combine() where order matters, and compare the fields of
 * the state that applyTo() returns. A transformation has two independent halves: a matrix, and a
 * colour change whose hue wraps while its other factors clamp. Later tests cover what a state
 * carries along, its depth counters and previous matrix, and who owns that matrix after a copy. Qt
 * Test runs a slot once per row of its _data slot, so both must agree on column names and types.
 */
#include "engine/rules/Transformation.h"

#include <QTest>

#include <cmath>

using namespace Tesserin::Engine;
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace {

const double degree = 3.14159265 / 180;

BuildState withHue(float hue) {
    BuildState s;
    s.hue = hue;
    return s;
}

// The tolerance is absolute, which suits coordinates near 1. It is needed after a 90 degree turn,
// because the cosine of the rounded angle is not exactly zero.
bool near(const Float3& a, const Float3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
           std::fabs(a.z - b.z) < 1e-5f;
}

} // namespace

class TestTransformation : public QObject {
    Q_OBJECT
private slots:
    void defaultStateIsOpaqueRed() {
        const BuildState s;
        QCOMPARE(s.matrix, Float4x4::identity());
        QCOMPARE(s.hue, 0.0f);
        QCOMPARE(s.saturation, 1.0f);
        QCOMPARE(s.brightness, 1.0f);
        QCOMPARE(s.alpha, 1.0f);
        QVERIFY(s.depthCounters.isEmpty());
        QVERIFY(!s.hasPreviousMatrix());
    }

    void hueWraps_data() {
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("delta");
        QTest::addColumn<float>("expected");
        QTest::newRow("350 + 20") << 350.0f << 20.0f << 10.0f;
        QTest::newRow("0 - 30") << 0.0f << -30.0f << 330.0f;
        QTest::newRow("300 + 60 stays 360") << 300.0f << 60.0f << 360.0f;
        QTest::newRow("0 + 1000") << 0.0f << 1000.0f << 280.0f;
        // The wrap subtracts 360 while the hue is above 360, so 720 stops at 360. From below it
        // adds 360 while the hue is negative, so -720 ends at 0.
        QTest::newRow("0 + 720") << 0.0f << 720.0f << 360.0f;
        QTest::newRow("0 - 720") << 0.0f << -720.0f << 0.0f;
        // At 1e10 neighbouring floats are 1024 apart, so subtracting 360 rounds back to the same
        // number and a plain loop would not end. The remainder is 1e10 - 27777777 * 360 = 280, and
        // for the negative hue 360 - 280 = 80.
        QTest::newRow("0 + 1e10 ends") << 0.0f << 1e10f << 280.0f;
        QTest::newRow("0 - 1e10 ends") << 0.0f << -1e10f << 80.0f;
        QTest::newRow("0 + 3e38 ends") << 0.0f << 3e38f << float(std::fmod(double(3e38f), 360.0));
    }
    void hueWraps() {
        QFETCH(float, start);
        QFETCH(float, delta);
        QFETCH(float, expected);
        const BuildState r = Transformation::hsvChange(delta, 1, 1, 1).applyTo(withHue(start));
        QCOMPARE(r.hue, expected);
    }

    void hueWrapMatchesRepeatedSubtraction() {
        // For every hue the subtraction loop handles quickly, the result is that loop's.
        for (float h = -5000.0f; h < 5000.0f; h += 0.37f) {
            float loop = h;
            while (loop > 360.0f)
                loop -= 360.0f;
            while (loop < 0.0f)
                loop += 360.0f;
            const float got = Transformation::hsvChange(h, 1, 1, 1).applyTo(withHue(0)).hue;
            // Compared bit for bit, since QCOMPARE on floats allows a small relative difference.
            if (got != loop)
                QFAIL(qPrintable(QString("hue %1: %2 instead of %3").arg(h).arg(got).arg(loop)));
        }
    }

    void colourFactorsClamp() {
        BuildState s;
        s.saturation = 0.5f;
        // 0.5 * 3 = 1.5 clamps to 1, and below 1 * -1 clamps to 0. Alpha multiplies as well: 0.5
        // applied twice gives 0.25.
        QCOMPARE(Transformation::hsvChange(0, 3, 1, 1).applyTo(s).saturation, 1.0f);
        QCOMPARE(Transformation::hsvChange(0, 1, -1, 1).applyTo(s).brightness, 0.0f);
        const Transformation half = Transformation::hsvChange(0, 1, 1, 0.5f);
        QCOMPARE(half.applyTo(half.applyTo(s)).alpha, 0.25f);
    }

    void absoluteColour() {
        Transformation redThenHue = Transformation::fromColor("red");
        redThenHue.combine(Transformation::hsvChange(30, 1, 1, 1));
        QVERIFY(redThenHue.absoluteColor);
        // A relative change after an absolute colour adjusts that colour and leaves it absolute:
        // red's hue 0 plus 30.
        QCOMPARE(redThenHue.deltaHue, 30.0f);

        Transformation hueThenRed = Transformation::hsvChange(30, 1, 1, 1);
        hueThenRed.combine(Transformation::fromColor("red"));
        QVERIFY(hueThenRed.absoluteColor);
        // In the other order the absolute colour discards the hue change gathered before it.
        QCOMPARE(hueThenRed.deltaHue, 0.0f);

        BuildState s = withHue(200);
        s.brightness = 0.2f;
        const BuildState r = redThenHue.applyTo(s);
        // The state's own hue of 200 and brightness of 0.2 play no part, because an absolute
        // colour replaces them.
        QCOMPARE(r.hue, 30.0f);
        QCOMPARE(r.brightness, 1.0f);

        const BuildState white = Transformation::fromColor("white").applyTo(s);
        // White has no hue and is held as -1, which must not be wrapped to 359.
        QCOMPARE(white.hue, -1.0f);
        QCOMPARE(white.saturation, 0.0f);
        QCOMPARE(white.brightness, 1.0f);
        QCOMPARE(white.alpha, 1.0f);
    }

    void framesTurnAndScaleAboutTheCubeCentre() {
        const Float4x4 rx = Transformation::rotateX(90 * degree).matrix;
        QVERIFY(near(rx * Float3(0, 0.5f, 0.5f), Float3(0, 0.5f, 0.5f)));
        // Relative to the centre (0.5, 0.5, 0.5) the corner has y = z = -0.5. The quarter turn
        // makes that y = 0.5, z = -0.5, which is (0, 1, 0) again in cube coordinates.
        QVERIFY(near(rx * Float3(0, 0, 0), Float3(0, 1, 0)));
        const Float4x4 s2 = Transformation::scale(2, 2, 2).matrix;
        QVERIFY(near(s2 * Float3(0, 0, 0), Float3(-0.5f, -0.5f, -0.5f)));
        QVERIFY(near(s2 * Float3(1, 1, 1), Float3(1.5f, 1.5f, 1.5f)));
        QVERIFY(near(Transformation::scale(-1, 1, 1).matrix * Float3(0, 0, 0), Float3(1, 0, 0)));
        const double rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        const Float4x4 m = Transformation::fromMatrix(rows).matrix;
        QCOMPARE(m(0, 1), 2.0f); // first row 1 2 3
        QCOMPARE(m(1, 0), 4.0f); // first column 1 4 7
    }

    // Sine and cosine are the correctly rounded single-precision values of the angle as
    // the script converts it, for every whole degree of two turns.
    void rotationUsesCorrectlyRoundedSineAndCosine() {
        int wrong = 0;
        for (int degrees = -360; degrees <= 360; ++degrees) {
            // Narrowed to float before the sine and cosine are taken, so the reference values
            // belong to the same rounded angle that the rotation receives.
            const float angle = float(degrees * 3.14159265 / 180);
            const float c = float(std::cos(static_cast<long double>(angle)));
            const float s = float(std::sin(static_cast<long double>(angle)));
            const Float4x4 z = Transformation::rotateZ(angle).matrix;
            const Float4x4 x = Transformation::rotateX(angle).matrix;
            // Exact comparison is intended. At 0 degrees -s is negative zero, which still compares
            // equal to zero.
            if (z(0, 0) != c || z(1, 0) != s || z(0, 1) != -s || x(1, 1) != c || x(2, 1) != s)
                ++wrong;
        }
        QCOMPARE(wrong, 0);
    }

    void combineOrderMatters() {
        Transformation moveThenTurn = Transformation::translateX(1);
        moveThenTurn.combine(Transformation::rotateZ(90 * degree));
        Transformation turnThenMove = Transformation::rotateZ(90 * degree);
        turnThenMove.combine(Transformation::translateX(1));
        const Float3 o(0, 0, 0);
        // The later step acts first on a point: the turn about the cube centre takes the origin to
        // (1, 0, 0), then the move gives (2, 0, 0). Reversed, the move gives (1, 0, 0) and the
        // turn (1, 1, 0).
        QVERIFY(near(moveThenTurn.matrix * o, Float3(2, 0, 0)));
        QVERIFY(near(turnThenMove.matrix * o, Float3(1, 1, 0)));
    }

    void applyKeepsCountersAndPreviousMatrix() {
        BuildState s;
        // Serves as a distinct map key and must not be dereferenced, since no Rule lives at that
        // address.
        const Rule* rule = reinterpret_cast<const Rule*>(&s);
        s.depthCounters.insert(rule, 4);
        s.setPreviousMatrix(Float4x4::translation(1, 2, 3));
        const BuildState r = Transformation::translateY(2).applyTo(s);
        QCOMPARE(r.depthCounters.value(rule), 4);
        QCOMPARE(*r.previousMatrix, Float4x4::translation(1, 2, 3));
        QCOMPARE(r.matrix * Float3(0, 0, 0), Float3(0, 2, 0));
        // applyTo() returns a new state and leaves its argument as it was.
        QCOMPARE(s.matrix, Float4x4::identity());
    }

    void copiesOwnTheirPreviousMatrix() {
        BuildState a;
        a.setPreviousMatrix(Float4x4::translation(1, 0, 0));
        BuildState b = a;
        // If the copy shared the matrix, this call would change a's as well.
        b.setPreviousMatrix(Float4x4::translation(9, 9, 9));
        QCOMPARE(*a.previousMatrix, Float4x4::translation(1, 0, 0));
        BuildState c;
        c = a;
        QCOMPARE(*c.previousMatrix, Float4x4::translation(1, 0, 0));
        // Copying must also cope with a state that has no previous matrix to duplicate.
        BuildState none;
        QVERIFY(!BuildState(none).hasPreviousMatrix());
    }
};

QTEST_APPLESS_MAIN(TestTransformation)
#include "tst_transformation.moc"
