/*
 * Checks the vector and matrix types on small cases that can be worked by hand. Together they fix
 * the conventions that calling code relies on: column-major storage, counter-clockwise rotation,
 * products that apply the right factor first, and points transformed without a perspective
 * division.
 */
#include "base/math/Float4x4.h"

#include <QTest>

#include <cmath>

using namespace Tesserin::Base::Math;

class TestMath : public QObject {
    Q_OBJECT

    static void compare(const Float3& a, const Float3& b, float eps = 1e-6f) {
        // The tolerance is absolute and applies to each component; a NaN fails, since every
        // ordered comparison with it is false.
        QVERIFY2(std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
                     std::fabs(a.z - b.z) <= eps,
                 qPrintable(QString("(%1 %2 %3) != (%4 %5 %6)")
                                .arg(a.x)
                                .arg(a.y)
                                .arg(a.z)
                                .arg(b.x)
                                .arg(b.y)
                                .arg(b.z)));
    }

private slots:
    void vectorArithmetic() {
        const Float3 a(1, 2, 3), b(4, 5, 6);
        QCOMPARE(a + b, Float3(5, 7, 9));
        QCOMPARE(b - a, Float3(3, 3, 3));
        QCOMPARE(a * 2.0f, Float3(2, 4, 6));
        QCOMPARE(Float3(3, 0, 4).length(), 5.0f);
        compare(Float3(3, 0, 4).normalized(), Float3(0.6f, 0, 0.8f));
    }

    void zeroVectorNormalizesToZero() {
        // Dividing by the length of 0 would give NaN, so this input needs its own result.
        const Float3 n = Float3(0, 0, 0).normalized();
        QVERIFY(n.isFinite());
        QCOMPARE(n, Float3(0, 0, 0));
    }

    void storageOrderIsColumnMajor() {
        const Float4x4 t = Float4x4::translation(5, 6, 7);
        // Each run of four is one column. Row 0 of column 3 is element 3 * 4 + 0 = 12, which holds
        // the x shift of 5.
        const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        for (int i = 0; i < 16; ++i)
            QCOMPARE(t.data()[i], expected[i]);
        QCOMPARE(t(0, 3), 5.0f);
    }

    void rotationTurnsCounterClockwise() {
        const Float4x4 r = Float4x4::rotation({0, 0, 1}, float(M_PI / 2));
        compare(r * Float3(1, 0, 0), Float3(0, 1, 0));
    }

    void rotationNormalizesItsAxis() {
        const Float4x4 a = Float4x4::rotation({0, 0, 2}, 0.7f);
        const Float4x4 b = Float4x4::rotation({0, 0, 1}, 0.7f);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(a[i], b[i]);
    }

    void productAppliesRightFactorFirst() {
        const Float4x4 t = Float4x4::translation(1, 0, 0);
        const Float4x4 s = Float4x4::scaling(2, 2, 2);
        // With t * s the point is scaled first, so x is 1 * 2 + 1 = 3; with s * t it is moved
        // first, so x is (1 + 1) * 2 = 4.
        QCOMPARE((t * s) * Float3(1, 1, 1), Float3(3, 2, 2));
        QCOMPARE((s * t) * Float3(1, 1, 1), Float3(4, 2, 2));
    }

    void pointTransformIgnoresRowThree() {
        Float4x4 m = Float4x4::rotation({1, 1, 0}, 0.3f) * Float4x4::translation(1, 2, 3);
        Float4x4 withRow = m;
        // A row of ones would make w = 1 + 2 + 3 + 1 = 7, so equal results show that the point is
        // not divided by w.
        for (int c = 0; c < 4; ++c)
            withRow(3, c) = 1;
        QCOMPARE(withRow * Float3(1, 2, 3), m * Float3(1, 2, 3));
    }
};

QTEST_APPLESS_MAIN(TestMath)
#include "tst_math.moc"
