// The builder's progress as a dialog that is modal over the window it belongs to.

#include "gui/window/BuildProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using Tesserin::Gui::BuildProgressDialog;

namespace {

// Counts the times a widget is shown and painted.
struct ShowsAndPaints : QObject {
    int shows = 0;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 0 or 1. Returning false below passes the event on, so counting does
        // not change what the dialog does.
        shows += event->type() == QEvent::Show;
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Updates as a build does, until `milliseconds` have passed since `progress.show()`.
void buildFor(BuildProgressDialog& progress, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    progress.show();
    int generation = 0;
    while (clock.elapsed() < milliseconds) {
        // The remainder keeps the value between 0 and 99, so generation 250 reports 50. At the
        // maximum of 100 a QProgressDialog resets itself unless told otherwise.
        progress.update(generation % 100, QString("Generation: %1").arg(generation));
        ++generation;
        // This sleep handles no events, so whatever the dialog does in the loop happens inside
        // show() or update().
        QTest::qSleep(5);
    }
}

} // namespace

// The tests play the builder's part: show(), a run of update() calls, then finish(). They run no
// event loop between these calls, so a dialog that appears or paints does so from within them. The
// waits are derived from showDelayMs and follow it if it changes.
class TestBuildProgress : public QObject {
    Q_OBJECT
private slots:
    void setUpAsTheBuilderNeeds() {
        QWidget window;
        window.show();
        BuildProgressDialog progress(&window);
        QProgressDialog* dialog = progress.dialog();
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->labelText(), QString("Building objects..."));
        QCOMPARE(dialog->windowTitle(), QString("Building - Tesserin"));
        QCOMPARE(dialog->minimum(), 0);
        QCOMPARE(dialog->maximum(), 100);
        QVERIFY(!dialog->isVisible());

        buildFor(progress, BuildProgressDialog::showDelayMs + 100);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), dialog);

        // Each update lets pending events run once.
        int ran = 0;
        // A zero timer fires the next time events are handled. Finding ran at 1 right after
        // update() proves that the call handled them itself.
        QTimer::singleShot(0, [&] { ++ran; });
        progress.update(40, "Building objects...\r\n\r\nGeneration: 2");
        QCOMPARE(ran, 1);
        QCOMPARE(dialog->value(), 40);
        QCOMPARE(dialog->labelText(), QString("Building objects...\r\n\r\nGeneration: 2"));
        QVERIFY(!progress.wasCanceled());

        progress.finish();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!progress.wasCanceled());
    }

    void cancelIsSeenAndEventsStillRun() {
        QWidget window;
        BuildProgressDialog progress(&window);
        progress.show();
        // Cancelling raises a flag that the builder polls; the later update() must neither clear
        // it nor stop handling events.
        progress.cancel();
        QVERIFY(progress.wasCanceled());
        int ran = 0;
        QTimer::singleShot(0, [&] { ++ran; });
        progress.update(60, "x");
        QCOMPARE(ran, 1);
        QVERIFY(progress.wasCanceled());
        progress.finish();
    }

    // A quick build never shows the dialog; a long one shows it after the delay, painted
    // before the build goes on.
    void shownOnlyForLongBuildsAndPainted() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            BuildProgressDialog progress(&window);
            ShowsAndPaints seen;
            progress.dialog()->installEventFilter(&seen);
            buildFor(progress, BuildProgressDialog::showDelayMs / 2);
            progress.finish();
            // Read after finish(), so a dialog that flashed up just at the end would be counted as
            // well.
            QCOMPARE(seen.shows, 0);
        }
        BuildProgressDialog progress(&window);
        ShowsAndPaints seen;
        progress.dialog()->installEventFilter(&seen);
        progress.show();
        progress.update(10, "Generation: 1");
        QVERIFY(!progress.dialog()->isVisible());
        // Passes the delay without handling events, which leaves the next update() as the call
        // that has to show the dialog.
        QTest::qSleep(BuildProgressDialog::showDelayMs + 20);
        progress.update(20, "Generation: 2");
        QVERIFY(progress.dialog()->isVisible());
        QCOMPARE(seen.shows, 1);
        // No event loop ran since update() returned, so the painting was done within it.
        QVERIFY(seen.paints > 0);
        progress.finish();
    }
};

QTEST_MAIN(TestBuildProgress)
#include "tst_buildprogress.moc"
