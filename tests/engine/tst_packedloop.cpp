/*
 * Packs a loop into an arena, unpacks it and checks that its count, its transformation's bits and
 * its size in bytes come out as expected. Qt Test runs the `_data` slot first and then the slot of
 * the same name once per row, so each row pairs a transformation with the size its packed form
 * must have. A second test asks `identicalTo` the same bit-for-bit question on loops that were not
 * packed.
 */
#include "engine/rules/PackedLoop.h"

#include <QTest>

#include <cstring>
#include <limits>

using namespace Tesserin::Engine;

namespace {

const double degree = 3.14159265358979 / 180;

Transformation combined(std::initializer_list<Transformation> steps) {
    Transformation t;
    for (const Transformation& step : steps)
        t.combine(step);
    return t;
}

// Compares bytes because `==` on floats calls 0.0 and -0.0 equal and a NaN unequal to itself;
// either would give the wrong answer for the rows with negative zeros and overflowed numbers.
bool sameBits(const Transformation& a, const Transformation& b) {
    auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (int i = 0; i < 16; ++i) {
        if (!same(a.matrix[i], b.matrix[i]))
            return false;
    }
    return a.absoluteColor == b.absoluteColor && same(a.deltaHue, b.deltaHue) &&
           same(a.scaleSaturation, b.scaleSaturation) &&
           same(a.scaleBrightness, b.scaleBrightness) && same(a.scaleAlpha, b.scaleAlpha);
}

} // namespace

Q_DECLARE_METATYPE(Transformation)

class TestPackedLoop : public QObject {
    Q_OBJECT
private slots:
    // A loop keeps only what its transformation sets, and gives back every number as it
    // was, bit for bit: negative zeros, overflowed numbers and a bottom row spoilt by them
    // included, since the builder's results must not depend on how a loop is kept.
    void unpacksToTheSameNumbers_data() {
        // The sizes add up from parts: 8 bytes for an empty loop, 12 more for a move, 48 for a
        // turn, scaling or matrix, 16 for a colour change. A move with a colour is therefore 8 +
        // 12 + 16 = 36.
        QTest::addColumn<Transformation>("transformation");
        QTest::addColumn<int>("bytes");
        const float inf = std::numeric_limits<float>::infinity();
        const double rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("nothing") << Transformation() << 8;
        QTest::newRow("a move") << Transformation::translateX(123456) << 20;
        QTest::newRow("moves on every axis")
            << combined({Transformation::translateX(1), Transformation::translateY(-0.0),
                         Transformation::translateZ(0.1)})
            << 20;
        QTest::newRow("an overflowed move") << Transformation::translateY(double(inf)) << 20;
        QTest::newRow("a turn") << Transformation::rotateY(30 * degree) << 56;
        QTest::newRow("a matrix") << Transformation::fromMatrix(rows) << 56;
        QTest::newRow("a scaling by negative zero") << Transformation::scale(-0.0, 1, 1) << 56;
        // Here all sixteen matrix numbers are kept, 8 + 64 = 72 bytes, since combining with
        // infinity spoils the bottom row. The long list also reaches 72, but as 8 + 48 + 16.
        QTest::newRow("a turn then an overflowed move")
            << combined(
                   {Transformation::rotateX(90 * degree), Transformation::translateX(double(inf))})
            << 72;
        QTest::newRow("a hue change") << Transformation::hsvChange(10, 1, 1, 1) << 24;
        QTest::newRow("a hue change of negative zero")
            << Transformation::hsvChange(-0.0f, 1, 1, 1) << 24;
        QTest::newRow("an absolute colour") << Transformation::fromColor("white") << 24;
        QTest::newRow("a long list")
            << combined({Transformation::translateX(1), Transformation::rotateY(30 * degree),
                         Transformation::scale(0.9, 0.9, 0.9),
                         Transformation::hsvChange(10, 1, 1, 1)})
            << 72;
        QTest::newRow("a move and a colour")
            << combined({Transformation::translateZ(2), Transformation::fromColor("#f80"),
                         Transformation::hsvChange(0, 0.5f, 1, 1)})
            << 36;
    }
    void unpacksToTheSameNumbers() {
        QFETCH(Transformation, transformation);
        QFETCH(int, bytes);
        ModelArena arena;
        const PackedLoop* loop = PackedLoop::pack(arena, TransformationLoop(-7, transformation));
        // The negative count must come back as given, not raised to one.
        QCOMPARE(loop->count(), -7);
        QVERIFY(sameBits(loop->transformation(), transformation));
        QCOMPARE(int(loop->size()), bytes);
    }

    // Loops are shared only when they hold the very same numbers and count.
    void identicalOnlyBitForBit() {
        const TransformationLoop plusZero(1, Transformation::translateX(0.0));
        QVERIFY(plusZero.identicalTo(TransformationLoop(1, Transformation::translateX(0.0))));
        // Zero and negative zero are numerically equal, so only a comparison of bits tells these
        // two loops apart.
        QVERIFY(!plusZero.identicalTo(TransformationLoop(1, Transformation::translateX(-0.0))));
        QVERIFY(!plusZero.identicalTo(TransformationLoop(2, Transformation::translateX(0.0))));
    }
};

QTEST_APPLESS_MAIN(TestPackedLoop)
#include "tst_packedloop.moc"
