/*
 * Sends messages through the global log functions and reads them back from the QListWidget that
 * the logger fills. The tests cover the list's context menu, the background colour a level gives
 * its row and whether that level brings up the parent dock, and who owns what when the logger is
 * destroyed. Each test builds its own parent widget and logger, so row counts start from zero.
 */
#include "gui/window/ListWidgetLogger.h"

#include "../support/LogRecorder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QListWidget>
#include <QTest>

using namespace Tesserin::Base::Logging;
using Tesserin::Gui::ListWidgetLogger;

class TestListWidgetLogger : public QObject {
    Q_OBJECT
private slots:
    // The context menu: Copy takes the picked rows in the log's order; Select All picks every
    // row; Clear empties the log.
    void contextMenuCopiesAndClears() {
        LogRecorder recorder;
        QWidget parent;
        ListWidgetLogger logger(&parent);
        QListWidget* list = logger.listWidget();
        for (const char* line : {"one", "two", "three"})
            logInfo(line);
        QStringList texts;
        // The order is pinned as well as the texts, because the steps below trigger the actions by
        // index: 0 copies, 1 selects all, 2 clears.
        for (const QAction* action : list->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"&Copy", "Select &All", "C&lear"}));
        QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);

        // The clicks aim at row rectangles in viewport coordinates, so the list has to be laid out
        // on screen first.
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        // Row 2 is picked before row 0, so a copy in the order of picking would give "three\none"
        // and fail.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(0)).center());
        // Emptied first, so that text left from earlier cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        list->actions()[0]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("one\nthree"));

        list->actions()[1]->trigger();
        list->actions()[0]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("one\ntwo\nthree"));
        list->actions()[2]->trigger();
        QCOMPARE(list->count(), 0);
        // Clearing removes the rows but leaves the logger attached: the next message becomes row
        // one again.
        logInfo("after");
        QCOMPARE(list->count(), 1);
    }
    void rowColoursAndVisibility_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("showsParent");
        QTest::newRow("debug") << int(Debug) << QColor(220, 220, 220) << false;
        QTest::newRow("info") << int(Info) << QColor(255, 255, 255) << false;
        QTest::newRow("warning") << int(Warning) << QColor(255, 243, 73) << true;
        QTest::newRow("error") << int(Error) << QColor(255, 2, 0) << true;
        // A level outside the four named ones gets the debug grey and leaves the dock hidden, even
        // though 7 is none of the listed values.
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
        // Starting hidden means that isVisible() afterwards tells whether the message itself
        // brought the dock up.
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
        // A logger still registered after its destruction would be called here; a 51st row would
        // show it.
        logInfo("after");
        QCOMPARE(list->count(), 50); // the widget stays with its Qt parent
    }
};

QTEST_MAIN(TestListWidgetLogger)
#include "tst_listwidgetlogger.moc"
