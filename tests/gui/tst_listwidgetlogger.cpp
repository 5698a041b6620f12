/*
 * Checks that a logged message becomes a row in a list widget, coloured by its level, and that
 * warnings and errors also bring up the dock holding the list. The messages go through the global
 * log functions, so a logger takes part from its construction until it is deleted.
 */
#include "gui/window/ListWidgetLogger.h"

#include "../support/LogRecorder.h"

#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QTest>

using namespace Tesserin::Base::Logging;
using Tesserin::Gui::ListWidgetLogger;

class TestListWidgetLogger : public QObject {
    Q_OBJECT
private slots:
    void rowColoursAndVisibility_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("showsParent");
        QTest::newRow("debug") << int(Debug) << QColor(220, 220, 220) << false;
        QTest::newRow("info") << int(Info) << QColor(255, 255, 255) << false;
        QTest::newRow("warning") << int(Warning) << QColor(255, 243, 73) << true;
        QTest::newRow("error") << int(Error) << QColor(255, 2, 0) << true;
        // A level without a name of its own gets the debug grey and leaves the dock hidden.
        QTest::newRow("unlisted 7") << 7 << QColor(220, 220, 220) << false;
    }
    void rowColoursAndVisibility() {
        QFETCH(int, level);
        QFETCH(QColor, colour);
        QFETCH(bool, showsParent);
        LogRecorder recorder;
        QDockWidget dock;
        ListWidgetLogger logger(&dock);
        dock.setWidget(logger.listWidget());
        // Hidden first, so that a visible dock afterwards can only come from the message.
        dock.hide();
        logMessage("hello", LogLevel(level));
        QCOMPARE(logger.listWidget()->count(), 1);
        QListWidgetItem* row = logger.listWidget()->item(0);
        QCOMPARE(row->text(), QString("hello"));
        QCOMPARE(row->background().color(), colour);
        QCOMPARE(dock.isVisible(), showsParent);
    }

    void rowsAccumulateAndDestroyingDeregisters() {
        LogRecorder recorder;
        QDockWidget dock;
        auto* logger = new ListWidgetLogger(&dock);
        QListWidget* list = logger->listWidget();
        for (int i = 0; i < 50; ++i)
            logInfo(QString::number(i));
        QCOMPARE(list->count(), 50);
        delete logger;
        // Logged after the delete: a logger still registered would be called through a dangling
        // pointer here.
        logInfo("after");
        QCOMPARE(list->count(), 50); // the widget stays with its Qt parent
    }
};

QTEST_MAIN(TestListWidgetLogger)
#include "tst_listwidgetlogger.moc"
