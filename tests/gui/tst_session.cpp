// Nothing lost: the recovery file of unsaved tabs, offered back after the program was killed,
// and the open tabs coming back at the next start. The killed program is this test itself,
// started again as a child process with the same data and settings folders; it builds the
// window as the program does and types into it with real key events.

#include "WindowTestKit.h"

#include "gui/window/RecoveryStore.h"
#include "gui/window/SessionStore.h"

#include <QAbstractButton>
#include <QProcess>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>

using namespace Tesserin::Gui;

namespace {

const char* const childArgument = "--type-and-wait";

QStringList recoveryFiles() {
    return QDir(RecoveryStore::folder()).entryList({"*.recovery"}, QDir::Files);
}

QString recoveryText() {
    QString all;
    for (const QString& name : recoveryFiles())
        all += readFile(QDir(RecoveryStore::folder()).filePath(name));
    return all;
}

// The child: a window as the program makes it, a file opened and changed, a new tab typed
// into; then it waits to be killed.
int typeAndWait() {
    auto* window = new MainWindow();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 2;
    window->openScript("tree.vn");
    auto* stack = window->findChild<QStackedWidget*>("editorStack");
    auto typeInto = [stack](const QString& text) {
        auto* editor = qobject_cast<QTextEdit*>(stack->currentWidget());
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    };
    typeInto("sphere");
    QMetaObject::invokeMethod(window, "newFile");
    typeInto("grid");
    return QApplication::exec();
}

} // namespace

class TestSession : public QObject, public WindowFixture {
    Q_OBJECT

    QTabBar* tabBar() const { return window->findChild<QTabBar*>("scriptTabBar"); }
    QTextEdit* editorAt(int index) const {
        return qobject_cast<QTextEdit*>(
            window->findChild<QStackedWidget*>("editorStack")->widget(index));
    }
    QStringList tabTexts() const {
        QStringList texts;
        for (int i = 0; i < tabBar()->count(); ++i)
            texts << tabBar()->tabText(i);
        return texts;
    }
    // Starts this test as the program, lets it type, and kills it once its recovery file
    // holds what it typed.
    void typeAndKillChild() {
        QProcess child;
        child.setWorkingDirectory(scratch->path(""));
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {childArgument});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(recoveryText().contains("grid"), 60000);
        QVERIFY(recoveryText().contains("box\\nsphere"));
        child.kill(); // SIGKILL: no clean-up runs
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(recoveryFiles().size(), 1);
    }

private slots:
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
        QVERIFY(scratch->write("tree.vn", "box\n"));
        // The data folder of the recovery files, for this process and its children.
        qputenv("XDG_DATA_HOME", scratch->path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", scratch->path("settings").toUtf8());
    }
    void cleanup() {
        closeWindow();
        scratch.reset();
    }

    // After a kill, the next start offers the unsaved tabs back; restored, they hold the
    // typed text, keep their names and are marked modified; discarded, only the file comes
    // back, as it is on disk; left unanswered, the offer stays for the next start.
    void killedProgramOffersItsTabsBack_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("treeText");
        QTest::addColumn<int>("filesLeft");
        QTest::newRow("restore") << QMessageBox::Yes
                                 << QStringList{"Default.vn", "tree.vn*", "Unnamed*"}
                                 << "box\nsphere" << 0;
        QTest::newRow("discard") << QMessageBox::Discard << QStringList{"Default.vn", "tree.vn"}
                                 << "box\n"
                                 << 0;
        QTest::newRow("escape") << QMessageBox::Cancel << QStringList{"Default.vn"} << QString()
                                << 1;
    }
    void killedProgramOffersItsTabsBack() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, tabs);
        QFETCH(QString, treeText);
        QFETCH(int, filesLeft);
        typeAndKillChild();
        if (QTest::currentTestFailed())
            return;

        startWindow();
        dialogs->boxAnswers = {answer};
        window->restoreSession();
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Recover unsaved scripts"));
        QCOMPARE(dialogs->asked[0].defaultButton, QMessageBox::Yes);
        QCOMPARE(dialogs->asked[0].details, QString("Unsaved: tree.vn, Unnamed"));
        QCOMPARE(tabTexts(), tabs);
        if (!treeText.isEmpty())
            QCOMPARE(editorAt(1)->toPlainText(), treeText);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(editorAt(2)->toPlainText(), QString("// Write Vornic code here...\ngrid"));
            QCOMPARE(tabBar()->currentIndex(), 2);
        }
        // The offered files are gone or kept; the new window's own file holds what it restored.
        QTRY_COMPARE(recoveryFiles().size(), filesLeft + (answer == QMessageBox::Yes ? 1 : 0));
        // The restored file tab saves to its own file.
        if (answer == QMessageBox::Yes) {
            tabBar()->setCurrentIndex(1);
            QVERIFY(QMetaObject::invokeMethod(window, "save"));
            QCOMPARE(readFile(scratch->path("tree.vn")), QString("box\nsphere"));
        }
    }

    // The file follows the edits and goes once nothing is unsaved. A window's recovery file
    // is its own: a second window, in this program or another, neither offers nor removes it
    // while the first one runs; a clean close removes it.
    void liveWindowsKeepTheirRecovery() {
        startWindow();
        QPointer<MainWindow> first = window;
        editorAt(0)->setPlainText("sphere\n");
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 20000);
        QVERIFY(recoveryText().contains("sphere"));
        QTest::keyClicks(editorAt(0), "grid ");
        QTRY_VERIFY_WITH_TIMEOUT(recoveryText().contains("grid sphere"), 20000);
        QVERIFY(QMetaObject::invokeMethod(window, "save"));
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 0, 20000);
        editorAt(0)->setPlainText("sphere\n");
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 20000);

        auto* second = new MainWindow();
        second->setAttribute(Qt::WA_DeleteOnClose, false);
        DialogScript secondDialogs;
        second->setDialogs(std::make_unique<ScriptedDialogs>(secondDialogs));
        second->restoreSession();
        QVERIFY(secondDialogs.asked.isEmpty());
        delete second;
        QCOMPARE(recoveryFiles().size(), 1);

        dialogs->boxAnswers = {QMessageBox::Discard};
        QVERIFY(first->close());
        QCOMPARE(recoveryFiles().size(), 0);
    }

    // A clean quit keeps the open files, and the one shown, for the next start (the untouched
    // start tab gives way to them); switched off, the next start shows the start tab alone.
    // Window position and splitter sizes are kept too, also after quitting with unsaved tabs.
    void openTabsComeBack_data() {
        QTest::addColumn<bool>("restores");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("on") << true << QStringList{"tree.vn", "b.vn"};
        QTest::newRow("off") << false << QStringList{"Default.vn"};
    }
    void openTabsComeBack() {
        QFETCH(bool, restores);
        QFETCH(QStringList, tabs);
        SessionSettings::setRestoresTabs(restores);
        QVERIFY(scratch->write("b.vn", "sphere\n"));
        startWindow();
        QVERIFY(QMetaObject::invokeMethod(window, "closeTab")); // the start tab
        window->openScript("tree.vn");
        window->openScript("b.vn");
        auto* splitter = window->findChild<QSplitter*>("splitter");
        splitter->setSizes({300, 200});
        const QList<int> sizes = splitter->sizes();
        editorAt(1)->setPlainText("unsaved"); // b.vn, shown
        dialogs->boxAnswers = {QMessageBox::Discard};
        QVERIFY(window->close());
        closeWindow();

        startWindow();
        window->restoreSession();
        QCOMPARE(tabTexts(), tabs);
        QCOMPARE(window->findChild<QSplitter*>("splitter")->sizes(), sizes);
        if (restores) {
            QCOMPARE(tabBar()->currentIndex(), 1);
            QCOMPARE(editorAt(0)->toPlainText(), QString("box\n"));
        }
    }

    // A window killed with nothing unsaved leaves only its lock: the next start removes it,
    // while the lock of a window that still runs (here the new one's own) stays.
    void locksOfKilledWindowsGo() {
        typeAndKillChild();
        if (QTest::currentTestFailed())
            return;
        const QDir recovery(RecoveryStore::folder());
        QVERIFY(QFile::remove(recovery.filePath(recoveryFiles().constFirst())));
        QCOMPARE(recovery.entryList({"*.lock"}, QDir::Files | QDir::Hidden).size(), 1);

        startWindow();
        editorAt(0)->setPlainText("sphere\n"); // the running window's own file and lock
        QTRY_COMPARE(recoveryFiles().size(), 1);
        window->restoreSession();
        QVERIFY(dialogs->asked.isEmpty());
        QCOMPARE(recovery.entryList({"*.lock"}, QDir::Files | QDir::Hidden),
                 QStringList{recoveryFiles().constFirst() + ".lock"});
    }

    // What the data folder may hold instead of a session: kept, reported, never opened.
    void unreadableRecoveryIsKept() {
        QVERIFY(QDir().mkpath(RecoveryStore::folder()));
        const QString broken = QDir(RecoveryStore::folder()).filePath("x.recovery");
        QVERIFY(scratch->write(QDir(scratch->path("")).relativeFilePath(broken), "{\"tabs\": 3"));
        LogRecorder log;
        startWindow();
        window->restoreSession();
        QVERIFY(dialogs->asked.isEmpty());
        QVERIFY(QFile::exists(broken + ".unreadable"));
        QVERIFY(log.contains("The recovery file " + broken +
                             ".unreadable cannot be read; it is kept as it is."));
    }
};

int main(int argc, char** argv) {
    Tesserin::Gui::EngineWidget::setDefaultSurfaceFormat();
    LogRecorder quiet;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quorvane Software");
    QCoreApplication::setApplicationName("Tesserin");
    if (argc > 1 && QString(argv[1]) == childArgument)
        return typeAndWait();
    TestSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
