#pragma once
// Lets QCOMPARE print the vectors it compares.

#include "base/math/Float3.h"

#include <QString>
#include <QTest>

namespace QTest {
template <> inline char* toString(const Tesserin::Base::Math::Float3& v) {
    return qstrdup(qPrintable(QString("(%1 %2 %3)").arg(v.x).arg(v.y).arg(v.z)));
}
} // namespace QTest
