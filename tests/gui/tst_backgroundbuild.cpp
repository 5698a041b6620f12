// Builds in a background thread: the outcome on the window's thread, errors and time limits
// handed back, a newer build replacing an older one, and an end while a build runs.

#include "engine/language/ParseError.h"
#include "gui/window/BackgroundBuild.h"

#include "../support/LogRecorder.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using Tesserin::Gui::BackgroundBuild;
using namespace std::chrono_literals;

namespace {

// A chain of rules that draws nothing and runs for seconds.
const QString slowScript = "set maxdepth 100000000\nR\nrule R { { x 1 } R }\n";

} // namespace

// The tests start builds on a BackgroundBuild and pass a callback that writes into a Delivered.
// Outcomes reach the callback through the event loop of the test's thread, so the tests wait with
// the QTRY macros or qWait() before they look. Scripts that must still be running when something
// happens use slowScript with a limit far longer than the wait.
class TestBackgroundBuild : public QObject {
    Q_OBJECT

    struct Delivered {
        // The three lists grow together: entry i of each belongs to the same delivery.
        QList<BackgroundBuild::Outcome> outcomes;
        QList<bool> onMainThread;
        QStringList scripts;
    };
    // The callback keeps a reference, so the Delivered has to be alive whenever an outcome can
    // arrive. The script argument is a label for telling builds apart, not the source that is
    // built.
    static BackgroundBuild::Done recordInto(Delivered& delivered, const QString& script) {
        return [&delivered, script](const BackgroundBuild::Outcome& outcome) {
            delivered.outcomes << outcome;
            // The thread has to be noted inside the callback; afterwards nothing shows where it
            // ran.
            delivered.onMainThread
                << (QThread::currentThread() == QCoreApplication::instance()->thread());
            delivered.scripts << script;
        };
    }

private slots:
    void deliversTheSceneOnTheMainThreadAndLogsNothing() {
        LogRecorder log;
        BackgroundBuild build;
        Delivered delivered;
        build.start({"box\nsphere\n", 1, 200ms}, recordInto(delivered, "two"));
        QTRY_COMPARE(delivered.outcomes.size(), 1);
        const BackgroundBuild::Outcome& outcome = delivered.outcomes[0];
        QVERIFY(delivered.onMainThread[0]);
        QVERIFY(!outcome.error);
        QVERIFY(outcome.scene);
        QCOMPARE(outcome.scene->count(), std::size_t(2));
        QVERIFY(!outcome.outOfTime);
        QVERIFY(!build.running());
        QVERIFY(log.lines.isEmpty());
    }

    void handsBackTheScriptError() {
        BackgroundBuild build;
        Delivered delivered;
        build.start({"box }", 1, 200ms}, recordInto(delivered, "bad"));
        QTRY_COMPARE(delivered.outcomes.size(), 1);
        QVERIFY(!delivered.outcomes[0].scene);
        // The error crosses threads as an exception pointer; rethrowing it here checks that its
        // type survived.
        QVERIFY_THROWS_EXCEPTION(Tesserin::Engine::Language::ParseError,
                                 std::rethrow_exception(delivered.outcomes[0].error));
    }

    void stopsAtItsTimeLimitWithoutAScene() {
        BackgroundBuild build;
        Delivered delivered;
        build.start({slowScript, 1, 100ms}, recordInto(delivered, "slow"));
        // The wait is generous for a slow machine; the 100ms below is the lower bound, since the
        // build may not give up early.
        QTRY_COMPARE_WITH_TIMEOUT(delivered.outcomes.size(), 1, 5000);
        QVERIFY(delivered.outcomes[0].outOfTime);
        QVERIFY(!delivered.outcomes[0].scene);
        QVERIFY(delivered.outcomes[0].took >= 100ms);
    }

    // Only the newest of the builds asked for while one runs is delivered.
    void newerBuildReplacesOlderOnes() {
        BackgroundBuild build;
        Delivered delivered;
        build.start({slowScript, 1, 5000ms}, recordInto(delivered, "first"));
        build.start({"box", 1, 200ms}, recordInto(delivered, "second"));
        build.start({"box\nbox\nbox\n", 1, 200ms}, recordInto(delivered, "third"));
        // The 2000 ms wait is shorter than the first build's 5000ms limit, so success means that
        // build was replaced and did not merely run out.
        QTRY_COMPARE_WITH_TIMEOUT(delivered.outcomes.size(), 1, 2000);
        QCOMPARE(delivered.scripts, QStringList{"third"});
        QCOMPARE(delivered.outcomes[0].scene->count(), std::size_t(3));
        // Keeps the event loop going so that a late outcome of the first or second build would
        // show up as a second entry.
        QTest::qWait(100);
        QCOMPARE(delivered.outcomes.size(), 1);
    }

    // Delivered lives outside the inner scope so that it can still be read after the build object
    // is gone.
    void stoppedOrDestroyedWhileRunningDeliversNothing() {
        Delivered delivered;
        {
            BackgroundBuild build;
            build.start({slowScript, 1, 5000ms}, recordInto(delivered, "stopped"));
            build.stop();
            QTRY_VERIFY_WITH_TIMEOUT(!build.running(), 2000);
            // Starting again after stop() must work; the scope then ends with this build still
            // running, which leaves the destructor to end it.
            build.start({slowScript, 1, 5000ms}, recordInto(delivered, "destroyed"));
        }
        QTest::qWait(50);
        QVERIFY(delivered.outcomes.isEmpty());
    }
};

// Needs no display, but the core application is required for its event loop and for the thread
// comparison.
QTEST_GUILESS_MAIN(TestBackgroundBuild)
#include "tst_backgroundbuild.moc"
