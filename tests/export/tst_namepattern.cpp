// Output names with one number field, as runs of many pictures take them.

#include "export/picture/NamePattern.h"

#include <QTest>

using Tesserin::Export::Picture::NamePattern;

// Qt Test runs each check once per row of the table filled by the `_data` slot of the same name,
// so a new case needs only a row there. One table holds patterns that must parse, the other those
// that must be refused.
class TestNamePattern : public QObject {
    Q_OBJECT
private slots:
    void namesEachNumber_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "out-%d.png" << 7 << "out-7.png";
        QTest::newRow("zero padded") << "out-%04d.png" << 7 << "out-0007.png";
        QTest::newRow("space padded") << "%3d.png" << 7 << "  7.png";
        // The sign counts towards the width: four places hold '-' and three digits, so -7 gives
        // -007, not -0007.
        QTest::newRow("negative, zero padded") << "%04d" << -7 << "-007";
        QTest::newRow("wider than the field") << "%02d" << 12345 << "12345";
        QTest::newRow("plain percent") << "100%%-%d.png" << 1 << "100%-1.png";
        // 32 is the largest width accepted: 31 zeros and the 1. The other table refuses 33.
        QTest::newRow("widest field") << "%032d" << 1 << QString(31, '0') + "1";
        // INT_MIN has no positive counterpart in an int, so negating the number before printing it
        // would overflow here.
        QTest::newRow("lowest number") << "%d" << INT_MIN << "-2147483648";
    }
    void namesEachNumber() {
        QFETCH(QString, pattern);
        QFETCH(int, number);
        QFETCH(QString, name);
        NamePattern names;
        QString error;
        QVERIFY2(names.parse(pattern, error), qPrintable(error));
        QCOMPARE(names.name(number), name);
    }

    void refusesWhatIsNoSingleNumberField_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        const QString notAField = "has a '%' that is not a number field";
        QTest::newRow("no field") << "out.png"
                                  << "needs a number field";
        QTest::newRow("only %%") << "100%%.png"
                                 << "needs a number field";
        QTest::newRow("two fields") << "%d-%d.png"
                                    << "more than one number field";
        QTest::newRow("a lone % at the end") << "out%" << notAField;
        QTest::newRow("another conversion") << "%s.png" << notAField;
        QTest::newRow("a sign flag") << "%+02d.png" << notAField;
        QTest::newRow("too wide") << "%033d.png" << notAField;
        QTest::newRow("a width past any int") << "%99999999999999999999d" << notAField;
        // QChar::isDigit() is true for the digits of this row and the next two, yet a width takes
        // ASCII digits only. The Devanagari row starts with an ASCII 1, so checking just the first
        // digit would not be enough.
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("%\u0663d.png") << notAField;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("%\uff10\uff14d.png") << notAField;
        QTest::newRow("Devanagari digits") << QString::fromUtf8("%1\u0969d.png") << notAField;
    }
    void refusesWhatIsNoSingleNumberField() {
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        NamePattern names;
        QString reason;
        QVERIFY(!names.parse(pattern, reason));
        // The table holds only part of the message, hence contains() and not equality.
        QVERIFY2(reason.contains(error), qPrintable(reason));
        QVERIFY2(reason.contains(pattern), qPrintable(reason));
    }
};

QTEST_APPLESS_MAIN(TestNamePattern)
#include "tst_namepattern.moc"
