#pragma once
// Lets QCOMPARE print the vectors it compares.

#include "base/math/Float3.h"
#include "base/text/NumberText.h"

#include <QString>
#include <QTest>

namespace QTest {
template <> inline char* toString(const Tesserin::Base::Math::Float3& v) {
    using Tesserin::Base::numberText;
    const QString text =
        "(" + numberText(v.x) + " " + numberText(v.y) + " " + numberText(v.z) + ")";
    return qstrdup(qPrintable(text));
}
} // namespace QTest
