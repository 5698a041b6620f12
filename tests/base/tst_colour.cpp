/*
 * Checks the conversion of hue, saturation and value to RGB, and the decoding of sRGB values,
 * against tables of expected results. The conversion cases also watch the log: an accepted hue
 * must leave it empty, while a refused one must give black and exactly one line.
 */
#include "base/colour/ColorUtils.h"

#include "../support/LogRecorder.h"

#include <QTest>

#include <cmath>
#include <limits>

using Tesserin::Base::ColorUtils::HSVtoRGB;
using Tesserin::Base::Math::Float3;

// Lets a QVariant hold a Float3, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(Float3)

class TestColour : public QObject {
    Q_OBJECT
private slots:
    void conversion_data() {
        QTest::addColumn<float>("h");
        QTest::addColumn<float>("s");
        QTest::addColumn<float>("v");
        QTest::addColumn<Float3>("rgb");
        QTest::newRow("red") << 0.0f << 1.0f << 1.0f << Float3(1, 0, 0);
        QTest::newRow("yellow, sector 1 with f 0") << 60.0f << 1.0f << 1.0f << Float3(1, 1, 0);
        QTest::newRow("green") << 120.0f << 1.0f << 1.0f << Float3(0, 1, 0);
        QTest::newRow("blue") << 240.0f << 1.0f << 1.0f << Float3(0, 0, 1);
        QTest::newRow("360 is 0") << 360.0f << 1.0f << 1.0f << Float3(1, 0, 0);
        QTest::newRow("grey without hue") << -1.0f << 0.0f << 0.5f << Float3(0.5f, 0.5f, 0.5f);
        // The expected colour comes from the function itself, so this row shows only that 400 and
        // 40 agree.
        QTest::newRow("400 reduced to 40") << 400.0f << 1.0f << 1.0f << HSVtoRGB(40, 1, 1);
        // A negative hue is not wrapped: 330 would give (1, 0, 0.5), but here green follows f =
        // -30 / 60 = -0.5 below zero.
        QTest::newRow("-30 is sector 0, f -0.5") << -30.0f << 1.0f << 1.0f << Float3(1, -0.5f, 0);
    }
    void conversion() {
        QFETCH(float, h);
        QFETCH(float, s);
        QFETCH(float, v);
        QFETCH(Float3, rgb);
        LogRecorder log;
        const Float3 got = HSVtoRGB(h, s, v);
        QVERIFY(std::fabs(got.x - rgb.x) < 1e-6f && std::fabs(got.y - rgb.y) < 1e-6f &&
                std::fabs(got.z - rgb.z) < 1e-6f);
        QVERIFY(log.lines.isEmpty());
    }

    void failureBranch_data() {
        QTest::addColumn<float>("h");
        // -90 / 60 = -1.5 is a whole sector below zero, so it is refused where -30 is not.
        QTest::newRow("-90") << -90.0f;
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    }
    void failureBranch() {
        QFETCH(float, h);
        LogRecorder log;
        QCOMPARE(HSVtoRGB(h, 1, 1), Float3(0, 0, 0));
        QCOMPARE(log.lines, QStringList{"Base::ColorUtils::HSVtoRGB failed"});
    }

    void hugeFiniteHueDoesNotOverflow() {
        LogRecorder log;
        // The largest float is about 3.4e38. With saturation 0 the hue cannot change the colour,
        // so only an overflow on the way could spoil the result.
        const Float3 c = HSVtoRGB(3e38f, 0.0f, 0.25f);
        QCOMPARE(c, Float3(0.25f, 0.25f, 0.25f));
    }

    // The sRGB curve's two pieces and its ends; what lies outside 0..1 is clamped.
    void linearFromSrgb_data() {
        QTest::addColumn<float>("encoded");
        QTest::addColumn<float>("linear");
        QTest::newRow("black") << 0.0f << 0.0f;
        // The sRGB curve is a plain division by 12.92 up to 0.04045, so 0.04 is still on that
        // piece.
        QTest::newRow("linear piece") << 0.04f << 0.04f / 12.92f;
        QTest::newRow("middle grey") << 0.5f << 0.21404f;
        QTest::newRow("white") << 1.0f << 1.0f;
        QTest::newRow("past white") << 3.0f << 1.0f;
        QTest::newRow("below black") << -0.5f << 0.0f;
        // NaN and infinity both decode to 0, unlike the finite 3.0, which is clamped to 1.
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 0.0f;
    }
    void linearFromSrgb() {
        QFETCH(float, encoded);
        QFETCH(float, linear);
        QVERIFY(std::abs(Tesserin::Base::ColorUtils::linearFromSrgb(encoded) - linear) < 1e-5f);
    }
};

QTEST_APPLESS_MAIN(TestColour)
#include "tst_colour.moc"
