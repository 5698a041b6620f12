// The builder's progress as a dialog that is modal over the window it belongs to.

#include "gui/window/BuildProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using Tesserin::Gui::BuildProgressDialog;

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

        progress.show();
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), dialog);

        // Each update lets pending events run once.
        int ran = 0;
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
        progress.cancel();
        QVERIFY(progress.wasCanceled());
        int ran = 0;
        QTimer::singleShot(0, [&] { ++ran; });
        progress.update(60, "x");
        QCOMPARE(ran, 1);
        QVERIFY(progress.wasCanceled());
        progress.finish();
    }
};

QTEST_MAIN(TestBuildProgress)
#include "tst_buildprogress.moc"
