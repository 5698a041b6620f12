// The "did you mean" hint: the nearest name within two edits. How long it takes for long
// names is bounded in the hostile table.

#include "base/exceptions/Exception.h"
#include "engine/build/ObjectCounter.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/ScriptHints.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace Tesserin::Engine;

namespace {

// The whole edit-distance table, as a plain reference for the hint's shortcut.
int fullEditDistance(const QString& a, const QString& b) {
    // Two rows stand in for the table: when row i is being filled, `previous[j]` is the distance
    // from the first i - 1 letters of `a` to the first j letters of `b`.
    std::vector<int> previous(size_t(b.size()) + 1), current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j) - 1] + 1,
                          previous[size_t(j) - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // The finished row becomes `previous`, which is why the result is read from there. With an
        // empty `a` the loop does not run and the result is the length of `b`, from the starting
        // row.
        std::swap(previous, current);
    }
    return previous.back();
}

// Every word of up to `longest` letters over "abc".
QStringList allWords(int longest) {
    QStringList words = {QString()};
    // The list grows while it is walked, so the loop goes by index: appending can move the storage
    // and would invalidate iterators. For a length of 5 it ends with 1 + 3 + 9 + 27 + 81 + 243 =
    // 364 words.
    for (qsizetype from = 0; from < words.size(); ++from)
        if (words[from].size() < longest)
            for (QChar c : QStringLiteral("abc"))
                words.append(words[from] + c);
    return words;
}

} // namespace

class TestScriptHints : public QObject {
    Q_OBJECT
private slots:
    void closestNameAgreesWithTheFullTable() {
        const QStringList words = allWords(5);
        for (const QString& name : words)
            for (const QString& candidate : words) {
                const int distance = fullEditDistance(name, candidate);
                // Two edits are not enough on their own: the distance must also be below the
                // length of the name. From "ab" to "c" is 2 edits, as many as "ab" has letters, so
                // no hint is due.
                const bool close = candidate != name && distance <= 2 && distance < name.size();
                const QString found = Hints::closestName(name, {candidate});
                if (found != (close ? candidate : QString()))
                    QFAIL(qPrintable(QStringLiteral("'%1' to '%2': distance %3, hint '%4'")
                                         .arg(name, candidate)
                                         .arg(distance)
                                         .arg(found)));
            }
    }

    void nearestAndFirstOnATie() {
        // "abxye" is two edits away, "abxde" and "abcdx" one each, so the earlier of the two
        // nearest wins.
        QCOMPARE(Hints::closestName("abcde", {"abxye", "abxde", "abcdx"}), QString("abxde"));
        // Swapped letters count as two edits. "spheres" is also two away, by inserting an 'e' and
        // changing the last letter, so the order of the candidates decides.
        QCOMPARE(Hints::didYouMean("sphree", {"box", "sphere", "spheres"}),
                 QString("did you mean 'sphere'?"));
        QCOMPARE(Hints::didYouMean("tre", {"forest"}), QString());
    }

    // A misspelt set command or transformation keeps its message and position and gets the
    // name it is closest to, or the transformations another word stands for, as its hint.
    void misspeltNamesAreSuggested_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        const QString list = "Transformation List: Expected a right bracket or an operator. "
                             "Found: ";
        // The parser takes any setting name, so the set rows fail only when the build carries out
        // the command; that is why this test calls `buildScript` and not just the parser.
        QTest::newRow("set command")
            << "set backgroud white\nbox"
            << "Unknown command: backgroud" << 4 << "did you mean 'background'?";
        QTest::newRow("set command, capitals")
            << "set MaxObject 10\nbox"
            << "Unknown command: maxobject" << 4 << "did you mean 'maxobjects'?";
        QTest::newRow("set command, far off") << "set foo 1\nbox"
                                              << "Unknown command: foo" << 4 << QString();
        // No transformation name is near "rotate" by spelling; its hint comes from the meaning of
        // the word.
        QTest::newRow("rotate") << "{ rotate 30 } box" << list + "rotate" << 2
                                << "did you mean 'rx', 'ry' or 'rz'?";
        QTest::newRow("colour") << "{ colour red } box" << list + "colour" << 2
                                << "did you mean 'color'?";
        QTest::newRow("rxx") << "{ rxx 30 } box" << list + "rxx" << 2 << "did you mean 'rx'?";
        QTest::newRow("far off") << "{ wobble 3 } box" << list + "wobble" << 2 << QString();
        QTest::newRow("a number is no word") << "{ x 1 2 } box" << list + "2" << 6 << QString();
    }
    void misspeltNamesAreSuggested() {
        QFETCH(QString, script);
        Tesserin::Engine::ScriptBuildRequest request;
        request.script = script;
        Tesserin::Engine::ObjectCounter counter;
        // The build has to throw: reaching `QFAIL` means the script was accepted. `QTEST` compares
        // each value with the column of that name in the current row.
        try {
            Tesserin::Engine::buildScript(request, counter);
            QFAIL("the script built");
        } catch (const Tesserin::Base::Exceptions::Exception& e) {
            QTEST(e.message(), "message");
            QTEST(e.position(), "position");
            QTEST(e.hint(), "hint");
        }
    }
};

QTEST_APPLESS_MAIN(TestScriptHints)
#include "tst_scripthints.moc"
