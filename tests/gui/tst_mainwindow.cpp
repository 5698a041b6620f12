// The main window under a display with OpenGL: start-up, tabs and files, the render command
// and its seed, error marks and camera text, full screen, settings and closing. Each test
// runs in a scratch folder holding Examples/Default.vn and Misc, with its own settings store;
// the window's dialogs are answered from the test.

#include "gui/view/EngineWidget.h"
#include "gui/window/BuildProgressDialog.h"
#include "gui/window/MainWindow.h"
#include "gui/window/StartSplash.h"

#include "../support/LogRecorder.h"
#include "WindowTestKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace Tesserin::Gui;
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;
using Tesserin::Gui::EngineWidget;

namespace {

const QString defaultScript = "// The default script\nbox\n";
// Fifty generations: the builder lets events run many times.
const QString longBuild = "set maxdepth 50\nrule r { box { x 1 } r }\nr\n";
// One loop of twenty million boxes: seconds, unless cancelled.
const QString longLoop = "set maxobjects 20000000\n"
                         "20000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n";

// False if the file cannot be opened or written; an empty text counts as success, since zero bytes
// written still passes. The file is closed when the QFile goes out of scope, so the window can
// read it as soon as this returns.
bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QFile::WriteOnly | QFile::Text) && file.write(text.toUtf8()) >= 0;
}

} // namespace

class TestMainWindow : public QObject, public WindowFixture {
    Q_OBJECT

private:
    // Null when no child has that type and object name. The callers below use the result without a
    // check, so a widget renamed in the window makes these tests crash rather than fail.
    template <class T> T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QTabBar* tabBar() const { return child<QTabBar>("scriptTabBar"); }
    QSpinBox* seedBox() const { return child<QSpinBox>("seedBox"); }
    QCheckBox* autoIncrement() const { return child<QCheckBox>("autoIncrementBox"); }
    QAction* action(const char* name) const { return child<QAction>(name); }
    // The editor of the current tab, so it must be fetched again after a tab switch; keep the
    // pointer to go on looking at another tab's editor. Once the last tab is closed the stack has
    // no current widget and this gives null.
    QTextEdit* editor() const {
        return qobject_cast<QTextEdit*>(child<QStackedWidget>("editorStack")->currentWidget());
    }
    QListWidget* logList() const {
        return child<QDockWidget>("dockWidget")->findChild<QListWidget*>();
    }
    EngineWidget* view() const { return child<EngineWidget>("view"); }
    // The slot is called by name and runs to its end before this returns, as window and test share
    // a thread. QVERIFY leaves just this helper when the slot does not exist: the failure is
    // recorded, but the calling test goes on.
    void invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(window, slot)); }
    bool invokeBool(const char* slot) {
        bool result = false;
        // QVERIFY contains a return without a value, which would not compile in a function
        // returning bool. The lambda gives it a void function to return from; after a failure the
        // result stays false.
        [&] { QVERIFY(QMetaObject::invokeMethod(window, slot, Q_RETURN_ARG(bool, result))); }();
        return result;
    }
    // Sets the seed as the user would, then switches auto increment on again.
    void setSeed(int seed, bool autoIncrementOn) {
        // The order matters: changing the seed switches auto increment off, so a box ticked before
        // setValue would not stay ticked.
        seedBox()->setValue(seed);
        autoIncrement()->setChecked(autoIncrementOn);
    }
    // Replaces the current script and renders it.
    void renderScript(const QString& script) {
        editor()->setPlainText(script);
        invoke("render");
    }
    QString path(const QString& name) const { return scratch->path(name); }
    // Whether the block is painted with the error mark's yellow background.
    static bool markedBlock(QTextEdit* editor, int blockNumber) {
        // The highlighter's colours are in the block's layout and not in the document's own
        // character formats, so they are read back from there. Block numbers count from 0, while
        // the log messages count lines from 1.
        const QTextBlock block = editor->document()->findBlockByNumber(blockNumber);
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.background().color() == Qt::yellow)
                return true;
        return false;
    }
    // Tests use the count next to markedBlock: one says that the right line is marked, the other
    // that no further line is. The editor is passed in because the marked one may belong to a tab
    // that is not current.
    static int markedBlocks(QTextEdit* editor) {
        int count = 0;
        for (int i = 0; i < editor->document()->blockCount(); ++i)
            count += markedBlock(editor, i) ? 1 : 0;
        return count;
    }

private slots:
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->makeFolder("Examples"));
        QVERIFY(scratch->makeFolder("Misc"));
        QVERIFY(writeFile(path("Examples/Default.vn"), defaultScript));
    }
    void cleanup() {
        // The window goes before the folder that its files lie in. Some tests have closed the
        // window themselves by now, so closeWindow has to accept a window that is already gone.
        closeWindow();
        scratch.reset();
    }

    // Start-up: the pane starts with the welcome lines; what came before reached only the
    // debugger channel.
    void startUp() {
        // The recorder must exist before the window does, or it would miss the loading message
        // that is checked below and that does not appear in the log pane.
        LogRecorder log;
        startWindow();
        const QStringList welcome = {
            "Welcome to Tesserin. A Quorvane Project.",
            "Hold 'ALT' for speed draw.",
            "Press 'Reset View' if the view disappears...",
            "Zoom by pressing both mouse buttons, holding SHIFT+left mouse button, or using "
            "scroll wheel.",
            "Translate using right mouse button.",
        };
        // Then, once the view's OpenGL is up, how it draws.
        QTRY_COMPARE(logList()->count(), welcome.size() + 1);
        for (int i = 0; i < welcome.size(); ++i)
            QCOMPARE(logList()->item(i)->text(), welcome[i]);
        // The welcome lines fill rows 0 to 4, so this is row 5. Just the fixed beginning is
        // compared.
        QVERIFY(logList()->item(welcome.size())->text().startsWith("3D view: drawing with "));
        const QString loading =
            "Loading file: " + QDir(path("Examples")).absoluteFilePath("Default.vn");
        QVERIFY(log.contains(loading));
        QCOMPARE(tabBar()->count(), 1);
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn"));
        QCOMPARE(window->windowTitle(), QString("Default.vn - Tesserin"));
        QCOMPARE(editor()->toPlainText(), defaultScript);
        QCOMPARE(window->statusBar()->currentMessage().isEmpty(), false);
        QCOMPARE(seedBox()->value(), 1);
        QCOMPARE(seedBox()->maximum(), 32768);
        QVERIFY(autoIncrement()->isChecked());
    }

    // However the splash goes away, the keyboard is the editor's: the first Ctrl+N opens a tab.
    void splashLeavesTheKeyboardToTheEditor_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("key") << true;
    }
    void splashLeavesTheKeyboardToTheEditor() {
        if (qEnvironmentVariableIsEmpty("TESSERIN_OWN_DISPLAY"))
            QSKIP("needs a display of its own, where no other test's window takes the focus "
                  "(ctest runs it as test_mainwindow_splash_focus)");
        QFETCH(bool, byKey);
        QPixmap picture(64, 64);
        picture.fill(Qt::darkBlue);
        StartSplash splash(picture);
        splash.showAboveWindow();
        startWindow();
        // The splash is first shown before there is a window. Once the window exists it is told
        // where the keyboard belongs, and is shown a second time to lie above the window. It must
        // then be exposed without being the active window.
        splash.handFocusTo(window);
        splash.showAboveWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(!splash.isActiveWindow());
        if (byKey)
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        else
            QTest::mouseClick(&splash, Qt::LeftButton);
        QTRY_VERIFY(!splash.isVisible());
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_VERIFY(QApplication::focusWidget() == editor());
        // Counted only now, because in the key row the Ctrl+N that dismissed the splash may itself
        // have opened a tab.
        const int tabsBefore = tabBar()->count();
        // The key goes to whichever widget has the focus, as a real key press would, so the new
        // tab shows that the shortcut works straight from the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(tabBar()->count(), tabsBefore + 1);
    }

    void missingExamplesFolderShowsReadError() {
        // init has made the folder, so it is removed again before the start. The folder lookup
        // then gives "[not found]", which becomes part of the path that cannot be read. The error
        // text fills the first tab, and the tab is marked as modified.
        QVERIFY(QDir(path("Examples")).removeRecursively());
        startWindow();
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn*"));
        QVERIFY(editor()->toPlainText().startsWith("Cannot read file "));
        QVERIFY(editor()->toPlainText().contains("[not found]"));
    }

    void newTabsGetFreeNames() {
        startWindow();
        LogRecorder log;
        invoke("newFile");
        invoke("newFile");
        QCOMPARE(tabBar()->tabText(1), QString("Unnamed*"));
        QCOMPARE(tabBar()->tabText(2), QString("Unnamed 1*"));
        QVERIFY(!log.contains("equal"));
        QCOMPARE(editor()->toPlainText(), QString("// Write Vornic code here...\n"));
        QCOMPARE(window->windowTitle(), QString("Unnamed 1* - Tesserin"));
        invoke("newFile");
        QCOMPARE(tabBar()->tabText(3), QString("Unnamed 2*"));
        QVERIFY(!log.contains("equal"));
    }

    void typingMarksTitles() {
        startWindow();
        QCOMPARE(window->windowTitle(), QString("Default.vn - Tesserin"));
        QTest::keyClicks(editor(), "x");
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn*"));
        QCOMPARE(window->windowTitle(), QString("Default.vn* - Tesserin"));
    }

    void saveWritesAndClearsMark() {
        startWindow();
        // After loading, the cursor stands at the start of the text, so the typed word comes
        // before the default script in the saved file.
        QTest::keyClicks(editor(), "sphere ");
        QVERIFY(invokeBool("save"));
        QVERIFY(dialogs->asked.isEmpty()); // the tab has a file: no dialog
        QCOMPARE(readFile(path("Examples/Default.vn")), "sphere " + defaultScript);
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn"));
        QCOMPARE(window->windowTitle(), QString("Default.vn - Tesserin"));
        QCOMPARE(window->statusBar()->currentMessage(), QString("File saved"));
    }

    void saveNewTabAsksForName() {
        startWindow();
        invoke("newFile");
        // Cancelled: nothing written, still modified.
        QVERIFY(!invokeBool("save"));
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].kind, QString("save"));
        QCOMPARE(dialogs->asked[0].caption, QString("Save As"));
        QCOMPARE(dialogs->asked[0].text, QString("Unnamed"));
        // Two entries: the scripts, and every file.
        QCOMPARE(dialogs->asked[0].filter, QString("Vornic (*.vn);;All files (*)"));
        QCOMPARE(tabBar()->tabText(1), QString("Unnamed*"));

        dialogs->fileAnswers << path("tree.vn");
        QVERIFY(invokeBool("save"));
        QCOMPARE(readFile(path("tree.vn")), QString("// Write Vornic code here...\n"));
        QCOMPARE(tabBar()->tabText(1), QString("tree.vn"));
        QCOMPARE(window->windowTitle(), QString("tree.vn - Tesserin"));

        // Save As proposes the full path now; a name without an extension gets ".vn", one
        // with an extension keeps it.
        dialogs->fileAnswers << path("copy") << path("copy.txt");
        QVERIFY(invokeBool("saveAs"));
        QCOMPARE(dialogs->asked.last().text, path("tree.vn"));
        QVERIFY(QFile::exists(path("copy.vn")));
        QVERIFY(!QFile::exists(path("copy")));
        QCOMPARE(tabBar()->tabText(1), QString("copy.vn"));
        QVERIFY(invokeBool("saveAs"));
        QCOMPARE(tabBar()->tabText(1), QString("copy.txt"));

        // The dialog did not ask about the name with ".vn": the window does.
        editor()->setPlainText("sphere\n");
        dialogs->fileAnswers << path("tree") << path("tree");
        dialogs->boxAnswers << QMessageBox::No << QMessageBox::Yes;
        QVERIFY(!invokeBool("saveAs"));
        QCOMPARE(dialogs->asked.last().text,
                 path("tree.vn") + " already exists.\nDo you want to replace it?");
        QCOMPARE(readFile(path("tree.vn")), QString("// Write Vornic code here...\n"));
        QVERIFY(invokeBool("saveAs"));
        QCOMPARE(readFile(path("tree.vn")), QString("sphere\n"));
    }

    // The file dialogs start in the folder a file was last opened from or saved to, also
    // after a new start; a new tab is proposed there under its own name.
    void fileDialogsRememberTheFolder() {
        QVERIFY(QDir().mkpath(path("sub")) && QDir().mkpath(path("other")));
        QVERIFY(writeFile(path("sub/tree.vn"), "box\n"));
        startWindow();
        invoke("open");
        QCOMPARE(dialogs->asked.last().text, QString());
        dialogs->fileAnswers << path("sub/tree.vn");
        invoke("open");
        closeWindow();
        startWindow();
        invoke("open");
        QCOMPARE(dialogs->asked.last().text, QFileInfo(path("sub")).absoluteFilePath());
        invoke("newFile");
        dialogs->fileAnswers << path("other/new.vn");
        QVERIFY(invokeBool("save"));
        QCOMPARE(dialogs->asked.last().text,
                 QFileInfo(path("sub")).absoluteFilePath() + "/Unnamed");
        invoke("open");
        QCOMPARE(dialogs->asked.last().text, QFileInfo(path("other")).absoluteFilePath());
    }

    void openAsksAndLoads() {
        startWindow();
        QVERIFY(writeFile(path("tree.vn"), "rule tree { box }\n"));
        invoke("open"); // cancelled
        QCOMPARE(tabBar()->count(), 1);
        QCOMPARE(dialogs->asked[0].kind, QString("open"));
        QCOMPARE(dialogs->asked[0].filter, QString("Vornic (*.vn);;All Files (*.*)"));
        // One answer for each of the three open commands that follow; the last names a file that
        // does not exist.
        dialogs->fileAnswers << path("tree.vn") << path("tree.vn") << path("missing.vn");
        invoke("open");
        QCOMPARE(tabBar()->tabText(1), QString("tree.vn"));
        QCOMPARE(editor()->toPlainText(), QString("rule tree { box }\n"));
        QCOMPARE(window->statusBar()->currentMessage(), "Loaded file: " + path("tree.vn"));
        // The file is open already: its tab is shown, also from another spelling of its path.
        tabBar()->setCurrentIndex(0);
        // The first open has used up its answer, so index 0 is now the one for the next open. It
        // is rewritten to lead to the same file through another folder. Comparing the path texts
        // would not recognise it, and a third tab would appear.
        dialogs->fileAnswers.replace(0, path("Examples/../tree.vn"));
        invoke("open");
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(tabBar()->currentIndex(), 1);
        invoke("open");
        QCOMPARE(tabBar()->tabText(2), QString("missing.vn*"));
        QVERIFY(
            editor()->toPlainText().startsWith("Cannot read file " + path("missing.vn") + ":\n"));
        QVERIFY(editor()->toPlainText().endsWith("."));
    }

    // A file name is shown as it is, also where it holds what looks like a placeholder.
    void percentSignsInFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("loaded") << "50%2 off.vn" << true;
        QTest::newRow("unreadable") << "no%1such%2.vn" << false;
    }
    // Titles and messages are built around the file name. If that were done with chained
    // QString::arg calls, a later call would fill in the "%1" inside "no%1such%2.vn" instead of
    // its own marker, and the name would be shown garbled.
    void percentSignsInFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        if (exists)
            QVERIFY(writeFile(path(name), "box\n"));
        // Opening the same path here gives the system's own error text, so the message can be
        // compared in full without fixing its wording. For the row whose file exists the text is
        // not used.
        QFile probe(path(name));
        probe.open(QFile::ReadOnly | QFile::Text);
        const QString error = probe.errorString();
        probe.close();
        startWindow();
        dialogs->fileAnswers << path(name);
        invoke("open");
        const QString title = exists ? name : name + "*";
        QCOMPARE(tabBar()->tabText(1), title);
        QCOMPARE(window->windowTitle(), title + " - Tesserin");
        if (!exists)
            QCOMPARE(editor()->toPlainText(),
                     "Cannot read file " + path(name) + ":\n" + error + ".");
    }

    // A failed write reports it and leaves both the tab and the old file as they were. The
    // second row fails half-way through the write, where truncating first would have lost
    // the old file.
    void writeFailureKeepsFile_data() {
        QTest::addColumn<QString>("target");
        // A limit of 0 means that no limit is set; the target's folder is missing in those rows.
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<int>("textLength");
        QTest::newRow("folder missing") << "no/such/folder/x.vn" << 0 << 100000;
        QTest::newRow("folder missing, percent signs in the path")
            << "no%1such/x%2.vn" << 0 << 100000;
        QTest::newRow("disk full half-way") << "old.vn" << 4096 << 100000;
        // With 40 characters the whole script may fit into a write buffer, so the limit of 4 may
        // be met only when the buffer is flushed. A failure that late must be reported as well.
        QTest::newRow("disk full, a short script") << "old.vn" << 4 << 40;
    }
    void writeFailureKeepsFile() {
        QFETCH(QString, target);
        QFETCH(int, sizeLimit);
        QFETCH(int, textLength);
        const QString file = path(target);
        // Written for the rows with a missing folder too, so that the closing checks on old.vn and
        // on the folder's file list hold for all rows.
        writeFile(path("old.vn"), "original text\n");
        startWindow();
        editor()->setPlainText(QString(textLength, 'x'));
        dialogs->fileAnswers << file;
        bool saved = true;
        {
            // The limit object exists only while the save runs, and not at all for the rows with a
            // limit of 0. It is destroyed at the end of the block, before the results are checked.
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit > 0)
                limit = std::make_unique<FileSizeLimit>(rlim_t(sizeLimit));
            saved = invokeBool("saveAs");
        }
        QVERIFY(!saved);
        // The first dialog asked for the name, the second is the warning box.
        QCOMPARE(dialogs->asked.size(), 2);
        const auto& box = dialogs->asked[1];
        QCOMPARE(box.kind, QString("box"));
        QCOMPARE(box.caption, QString("Tesserin"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY2(box.text.startsWith("Cannot write file " + file + ":\n"), qPrintable(box.text));
        QVERIFY(box.text.endsWith("."));
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn*"));
        QCOMPARE(readFile(path("old.vn")), QString("original text\n"));
        QCOMPARE(QDir(scratch->path(".")).entryList(QDir::Files), QStringList{"old.vn"});
    }

    // A folder the user may not write to, holding a script they may write to: Save replaces
    // the script in place; a new file in that folder is still refused.
    void saveIntoReadOnlyFolder() {
        QVERIFY(scratch->write("locked/tree.vn", "old\n"));
        startWindow();
        dialogs->fileAnswers << path("locked/tree.vn");
        invoke("open");
        editor()->setPlainText("box\n");
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        const auto readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // Everyone may read and pass through the scratch folder, so the script below it can be
        // reached whichever user the permissions are applied for.
        QVERIFY(QFile::setPermissions(path("."), readOnlyFolder | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(path("locked/tree.vn"), all));
        // On Unix, creating, renaming or deleting a file needs write permission on its folder,
        // while changing an existing file needs it on the file alone. So in this folder a save
        // cannot go through a new file that is then renamed, but writing into tree.vn itself still
        // works.
        QVERIFY(QFile::setPermissions(path("locked"), readOnlyFolder));
        bool saved = false;
        bool savedNew = true;
        {
            PermissionsApply asUser;
            QVERIFY(asUser.isValid());
            saved = invokeBool("save");
            dialogs->fileAnswers << path("locked/new.vn");
            savedNew = invokeBool("saveAs");
        }
        // The folder is made writable again before the first check. A failing check leaves the
        // test at once, and the scratch folder could then not be emptied.
        QVERIFY(QFile::setPermissions(path("locked"), readOnlyFolder | QFile::WriteOwner));
        QVERIFY(saved);
        QCOMPARE(readFile(path("locked/tree.vn")), QString("box\n"));
        QVERIFY(!savedNew);
        // The three are the open dialog, the name for the new file and the warning. Saving tree.vn
        // in place asked nothing.
        QCOMPARE(dialogs->asked.size(), 3);
        QVERIFY(dialogs->asked[2].text.startsWith("Cannot write file"));
        QCOMPARE(QDir(path("locked")).entryList(QDir::Files), QStringList{"tree.vn"});
    }

    // Closing a tab with changes offers Save (the default, so Enter keeps the work), Discard
    // and Cancel; a new tab that still holds only its opening comment closes without asking.
    void closeTabOffersToSave() {
        startWindow();
        invoke("newFile");
        // The new tab carries a star in its title, yet it closes without a question because its
        // text is still the opening comment.
        invoke("closeTab");
        QCOMPARE(tabBar()->count(), 1);
        QVERIFY(dialogs->asked.isEmpty());

        invoke("newFile");
        editor()->insertPlainText("box\n");
        invoke("closeTab"); // answered Cancel
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Unsaved changes"));
        QCOMPARE(dialogs->asked[0].text, QString("Close this tab without saving changes?"));
        QCOMPARE(dialogs->asked[0].buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(dialogs->asked[0].defaultButton, QMessageBox::Save);

        // Save on a new tab asks for a name; cancelling that keeps the tab.
        dialogs->boxAnswers << QMessageBox::Save;
        invoke("closeTab");
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(dialogs->asked.last().kind, QString("save"));

        // Discard closes the tab without asking for a name, and the first tab, which was not
        // changed, becomes current again.
        dialogs->boxAnswers << QMessageBox::Discard;
        invoke("closeTab");
        QCOMPARE(tabBar()->count(), 1);
        QCOMPARE(window->windowTitle(), QString("Default.vn - Tesserin"));
        QCOMPARE(editor()->toPlainText(), defaultScript);

        // The real box: Enter saves the file, then the tab closes.
        window->setDialogs(std::make_unique<Tesserin::Gui::WindowDialogs>());
        editor()->setPlainText("sphere\n");
        // The timer is set before the command because closeTab does not return while the box is
        // open. It fires inside the box's own event loop, waits until the box is the active modal
        // widget and presses Return, which takes the default button, Save.
        QTimer::singleShot(0, window, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        invoke("closeTab");
        QCOMPARE(tabBar()->count(), 0);
        QCOMPARE(readFile(path("Examples/Default.vn")), QString("sphere\n"));
        QVERIFY(editor() == nullptr);
        // With no tab left, the title still shows the last file, without a star because it was
        // saved before its tab closed.
        QCOMPARE(window->windowTitle(), QString("Default.vn - Tesserin"));
    }

    // A tab's close button (clicked on a tab that is not the current one) asks about that tab
    // as Close Tab does, and closes that tab alone.
    void tabCloseButtonAsksAboutItsTab() {
        startWindow();
        invoke("newFile");
        editor()->insertPlainText("box\n");
        tabBar()->setCurrentIndex(0);
        auto* button = qobject_cast<QAbstractButton*>(tabBar()->tabButton(1, QTabBar::RightSide));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton); // answered Cancel
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].text, QString("Close this tab without saving changes?"));

        dialogs->boxAnswers << QMessageBox::Discard;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(tabBar()->count(), 1);
        QCOMPARE(tabBar()->tabText(0), QString("Default.vn"));
    }

    void commandsWithoutTab_data() {
        QTest::addColumn<QString>("slot");
        QTest::newRow("render") << "render";
        QTest::newRow("camera settings") << "insertCameraSettings";
        QTest::newRow("save") << "save";
        QTest::newRow("save as") << "saveAs";
        QTest::newRow("close tab") << "closeTab";
    }
    void commandsWithoutTab() {
        QFETCH(QString, slot);
        startWindow();
        // The default script is unchanged, so its tab closes without a question and leaves the
        // window with no tab.
        invoke("closeTab");
        QCOMPARE(tabBar()->count(), 0);
        LogRecorder log;
        // The return value is not asked for, so the same call serves the slots that return bool
        // and those that return nothing.
        QVERIFY(QMetaObject::invokeMethod(window, slot.toLatin1().constData()));
        QCOMPARE(log.lines, QStringList{"No open tab"});
        QCOMPARE(logList()->item(logList()->count() - 1)->background().color(),
                 QColor(255, 243, 73));
        QVERIFY(dialogs->asked.isEmpty());
    }

    void closeWindowWithModifiedTab() {
        startWindow();
        window->move(300, 310);
        invoke("newFile"); // untouched: nothing to lose
        invoke("newFile");
        editor()->insertPlainText("box\n");
        tabBar()->setCurrentIndex(0);
        editor()->insertPlainText("sphere\n");
        QVERIFY(!window->close()); // answered Cancel
        QVERIFY(window && window->isVisible());
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Unsaved changes"));
        QCOMPARE(dialogs->asked[0].text,
                 QString("There are tabs with unsaved changes.\r\nContinue and lose changes?"));
        QCOMPARE(dialogs->asked[0].details, QString("Modified: Default.vn, Unnamed 1"));
        QCOMPARE(dialogs->asked[0].buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(dialogs->asked[0].defaultButton, QMessageBox::Save);

        dialogs->boxAnswers << QMessageBox::Discard;
        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // The changes are lost as asked; the window's place is still kept.
        QVERIFY(QSettings("Quorvane Software", "Tesserin").contains("pos"));
    }

    // Save in the quit question saves every modified tab, asking names for new ones; a name
    // refused keeps the window open.
    void closeWindowSavesEveryTab() {
        startWindow();
        editor()->setPlainText("sphere\n");
        invoke("newFile");
        editor()->setPlainText("box\n");
        dialogs->boxAnswers << QMessageBox::Save;
        // Default.vn has a file and is saved first. The new tab then needs a name, and as no
        // answer is queued the dialog counts as cancelled and the window stays open. The first
        // file remains saved even though the close was refused.
        QVERIFY(!window->close()); // the name is not given
        QCOMPARE(readFile(path("Examples/Default.vn")), QString("sphere\n"));
        QCOMPARE(dialogs->asked.last().kind, QString("save"));

        dialogs->boxAnswers << QMessageBox::Save;
        dialogs->fileAnswers << path("new.vn");
        QVERIFY(window->close());
        QCOMPARE(readFile(path("new.vn")), QString("box\n"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    void settingsRestoredOnNextStart() {
        startWindow();
        // The place and size used when the settings store holds none yet.
        QCOMPARE(window->pos(), QPoint(200, 200));
        QCOMPARE(window->size(), QSize(1024, 800));
        window->move(120, 90);
        window->resize(900, 700);
        QCoreApplication::processEvents();
        // Read back rather than taken as (120, 90), since a window manager may place the window a
        // little differently. What is stored has to match where the window really was.
        const QPoint pos = window->pos();
        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QSettings settings("Quorvane Software", "Tesserin");
        QCOMPARE(settings.value("pos").toPoint(), pos);
        QCOMPARE(settings.value("size").toSize(), QSize(900, 700));

        startWindow();
        QCOMPARE(window->pos(), pos);
        QCOMPARE(window->size(), QSize(900, 700));
    }

    // Everything but the seed toolbar and the view goes away in full screen.
    QList<QWidget*> hiddenInFullScreen() const {
        // This stands among the test slots, but QtTest runs only slots that return void, so it is
        // not taken for a test. The names are object names and must match those in the window.
        QList<QWidget*> widgets = {window->menuBar(), window->statusBar(), tabBar()};
        for (const char* name : {"barFile", "barEdit", "barRender", "editorStack", "dockWidget"})
            widgets << child<QWidget>(name);
        return widgets;
    }

    void escapeTogglesFullScreen() {
        startWindow();
        // The reference pane, when shown, leaves full screen to the view too.
        action("actionReferencePane")->trigger();
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(action("actionFullScreen")->isChecked());
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QVERIFY(child<QToolBar>("barRandom")->isVisible());
        QVERIFY(view()->isVisible());
        QVERIFY(!child<QWidget>("referenceDock")->isVisible());
        for (QWidget* widget : hiddenInFullScreen())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!action("actionFullScreen")->isChecked());
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        QVERIFY(child<QToolBar>("barRandom")->isVisible());
        QVERIFY(child<QWidget>("referenceDock")->isVisible());
        for (QWidget* widget : hiddenInFullScreen())
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));

        // Other keys pass on; the menu entry's shortcut toggles too.
        QTest::keyClick(window, Qt::Key_A);
        QVERIFY(!action("actionFullScreen")->isChecked());
        action("actionFullScreen")->trigger();
        QVERIFY(action("actionFullScreen")->isChecked());
        QVERIFY(!tabBar()->isVisible());
    }

    // Escape that cancels a dialog: the dialog takes the press and closes, and the release
    // reaches the window. That release is not the window's to act on.
    void escapeReleaseAfterADialogIsIgnored() {
        startWindow();
        QTest::keyRelease(window, Qt::Key_Escape);
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        QVERIFY(tabBar()->isVisible());
        // A held key's repeated releases do not toggle either.
        QTest::keyPress(window, Qt::Key_Escape);
        // The last argument marks the release as an auto-repeat. The press before it has not been
        // followed by a real release, so the key still counts as held and the window must wait.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(window, &repeat);
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
    }

    // In full screen the keyboard focus can only sit in the seed toolbar; Escape there still
    // leaves full screen.
    void escapeInTheSeedBoxLeavesFullScreen() {
        startWindow();
        // Without an active window setFocus would not take effect, and focusWidget could be null
        // below.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        seedBox()->setFocus();
        QWidget* focus = QApplication::focusWidget();
        // Depending on how the spin box passes on its focus, either the box or the line edit
        // inside it has the keyboard. Escape is sent to whichever it is and must still reach the
        // window.
        QVERIFY(focus == seedBox() || focus->parentWidget() == seedBox());
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        QVERIFY(tabBar()->isVisible());
    }

    void shortcutsWorkInFullScreen_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("effect");
        QTest::newRow("render") << QKeySequence(Qt::Key_F5) << "render";
        QTest::newRow("fullscreen") << QKeySequence(Qt::CTRL | Qt::Key_F) << "normal";
        QTest::newRow("new") << QKeySequence(Qt::CTRL | Qt::Key_N) << "two tabs";
        QTest::newRow("close tab") << QKeySequence(Qt::CTRL | Qt::Key_W) << "no tab";
        QTest::newRow("open") << QKeySequence(Qt::CTRL | Qt::Key_O) << "open asked";
        QTest::newRow("save") << QKeySequence(Qt::CTRL | Qt::Key_S) << "saved";
        QTest::newRow("quit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "closed";
    }
    void shortcutsWorkInFullScreen() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, effect);
        startWindow();
        // Shortcuts are matched only for the active window, so it is made active before the keys
        // are sent.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        // The changed text gives Save something to write, and makes closing the tab or the window
        // ask. Discard is queued for those two rows; the other rows leave it unused.
        editor()->setPlainText("sphere\n");
        dialogs->boxAnswers << QMessageBox::Discard;
        LogRecorder log;
        QTest::keySequence(window, keys);
        if (effect == "render")
            QVERIFY(log.contains("Parsing..."));
        else if (effect == "normal")
            QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        else if (effect == "two tabs")
            QCOMPARE(tabBar()->count(), 2);
        else if (effect == "no tab")
            QCOMPARE(tabBar()->count(), 0);
        else if (effect == "open asked")
            QCOMPARE(dialogs->asked.value(0).kind, QString("open"));
        else if (effect == "saved")
            QCOMPARE(readFile(path("Examples/Default.vn")), QString("sphere\n"));
        else if (effect == "closed")
            QTRY_VERIFY(!window || !window->isVisible());
    }

    // Closing in full screen stores the geometry to return to; the next start puts the
    // window's client area exactly there, as it does after a close in the normal state.
    void fullScreenCloseKeepsThePlace() {
        startWindow();
        window->setGeometry(QRect(QPoint(150, 120), QSize(800, 600)));
        // The window system may apply the geometry later, so this waits until it has arrived.
        // Going to full screen earlier could store a place that was never reached.
        QTRY_COMPARE(window->geometry(), QRect(QPoint(150, 120), QSize(800, 600)));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QVERIFY(window->close());
        QSettings settings("Quorvane Software", "Tesserin");
        // These are the values from before full screen, not those of the screen-filling window.
        QCOMPARE(settings.value("pos").toPoint(), QPoint(150, 120));
        QCOMPARE(settings.value("size").toSize(), QSize(800, 600));
        closeWindow();

        // Two rounds, because each close stores the place again. An error of a frame's width
        // between storing and restoring would add up from one start to the next.
        for (int start = 0; start < 2; ++start) {
            startWindow();
            QTRY_COMPARE(window->geometry(), QRect(QPoint(150, 120), QSize(800, 600)));
            QVERIFY(window->close());
            closeWindow();
        }
    }

    void renderAutoIncrements() {
        startWindow();
        setSeed(5, true);
        LogRecorder log;
        invoke("render");
        const int advanced = int(log.lines.indexOf("Auto-incremented random seed: 6"));
        QVERIFY(advanced >= 0);
        // The seed is advanced before the build, so the render that starts from 5 already uses 6,
        // and the two messages follow each other directly.
        QCOMPARE(log.lines.value(advanced + 1), QString("Random seed: 6"));
        QCOMPARE(seedBox()->value(), 6);
        QVERIFY(autoIncrement()->isChecked());
        const QStringList order = {"Parsing...", "Resolving named references...", "Building....",
                                   "Rendering done. Wrote 1 objects.", "Done..."};
        // Each search starts at the previous match and must land beyond it, so the messages have
        // to come in this order, though others may stand between them. A missing line gives -1 and
        // fails the same check.
        int at = advanced;
        for (const QString& line : order) {
            const int next = int(log.lines.indexOf(line, at));
            QVERIFY2(next > at, qPrintable(line));
            at = next;
        }
        QCOMPARE(view()->objectCount(), 1);
    }

    // Each tab keeps the scene of its own last build; the view shows the current tab's.
    void eachTabShowsItsOwnBuild() {
        startWindow();
        renderScript("set background white\nbox\n{ x 2 } sphere\n");
        QCOMPARE(view()->objectCount(), 2);
        // A tab that has not been rendered shows an empty view with the dark grey background (30,
        // 30, 30). After a build without a background command it is black, so the two cases can be
        // told apart.
        invoke("newFile");
        QCOMPARE(view()->objectCount(), 0);
        QCOMPARE(view()->backgroundColor(), QColor(30, 30, 30));
        renderScript("box\n");
        QCOMPARE(view()->objectCount(), 1);
        QCOMPARE(view()->backgroundColor(), QColor(0, 0, 0));
        // Switching tabs alone brings back the first tab's objects and background; nothing is
        // rendered again.
        tabBar()->setCurrentIndex(0);
        QCOMPARE(view()->objectCount(), 2);
        QCOMPARE(view()->backgroundColor(), QColor(255, 255, 255));
        tabBar()->setCurrentIndex(1);
        QCOMPARE(view()->objectCount(), 1);
        QCOMPARE(view()->backgroundColor(), QColor(0, 0, 0));
    }

    void autoIncrementWraps_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // 32767 goes to 1 and not to 32768, although the seed box accepts 32768. That value can be
        // entered by hand, but counting up does not reach it; from there the next seed is 1 as
        // well.
        QTest::newRow("32767 to 1") << 32767 << 1;
        QTest::newRow("32768 to 1") << 32768 << 1;
        QTest::newRow("1 to 2") << 1 << 2;
    }
    void autoIncrementWraps() {
        QFETCH(int, from);
        QFETCH(int, to);
        startWindow();
        setSeed(from, true);
        invoke("render");
        QCOMPARE(seedBox()->value(), to);
        QVERIFY(autoIncrement()->isChecked());
    }

    void typingSeedSwitchesAutoIncrementOff() {
        startWindow();
        // Selecting the old value first makes the typed digits replace it instead of being added
        // to it.
        seedBox()->selectAll();
        QTest::keyClicks(seedBox(), "42");
        QCOMPARE(seedBox()->value(), 42);
        QVERIFY(!autoIncrement()->isChecked());
        LogRecorder log;
        invoke("render");
        QVERIFY(log.contains("Random seed: 42"));
        QVERIFY(!log.contains("Auto-incremented random seed: 43"));
    }

    void scriptSetsSeed_data() {
        QTest::addColumn<int>("scriptSeed");
        QTest::addColumn<int>("shown");
        QTest::newRow("77") << 77 << 77;
        QTest::newRow("0 is clamped") << 0 << 1;
    }
    void scriptSetsSeed() {
        QFETCH(int, scriptSeed);
        QFETCH(int, shown);
        startWindow();
        setSeed(12, true);
        LogRecorder log;
        // The script's seed replaces the one in the box and switches auto increment off, so the
        // next render does not move on from it. For 0 the log names the value from the script,
        // while the box shows 1, its smallest value.
        renderScript(QString("set seed %1\nbox\n").arg(scriptSeed));
        QCOMPARE(seedBox()->value(), shown);
        QVERIFY(log.contains(QString("Builder changed seed to: %1").arg(scriptSeed)));
        QCOMPARE(autoIncrement()->isChecked(), false);
    }

    // A parse error marks its line and empties the view; the next good render removes the
    // mark, also at position 0, also after lines above it were edited, and also when the good
    // render is of another tab.
    void parseErrorMarksLine_data() {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fixAtStart"); // empty: render the first tab instead
        QTest::newRow("second line, fixed above") << "box\n}\nbox\n" << 1 << "rule r { ";
        QTest::newRow("first character, other tab") << "}\nbox\n" << 0 << "";
    }
    void parseErrorMarksLine() {
        QFETCH(QString, broken);
        QFETCH(int, line);
        QFETCH(QString, fixAtStart);
        startWindow();
        invoke("render");
        QCOMPARE(view()->objectCount(), 1);
        invoke("newFile");
        QTextEdit* brokenEditor = editor();
        LogRecorder log;
        renderScript(broken);

        QCOMPARE(view()->objectCount(), 0);
        QVERIFY(!log.contains("Done..."));
        // The message is a warning, followed by its line and column (no character offset).
        const int found = int(log.lines.indexOf(
            QRegularExpression(QString("^At line %1, column 1\\.$").arg(line + 1))));
        QVERIFY(found > 0);
        QVERIFY(!log.lines.join("\n").contains("Found at character"));
        QVERIFY(markedBlock(brokenEditor, line));
        QCOMPARE(int(markedBlocks(brokenEditor)), 1);
        QCOMPARE(logList()->item(logList()->count() - 2)->text(), log.lines[found - 1]);
        QCOMPARE(logList()->item(logList()->count() - 2)->background().color(),
                 QColor(255, 243, 73));
        QCOMPARE(logList()->item(logList()->count() - 1)->text(), log.lines[found]);

        if (fixAtStart.isEmpty()) {
            tabBar()->setCurrentIndex(0);
        } else {
            QTextCursor cursor(brokenEditor->document());
            cursor.insertText(fixAtStart);
            QVERIFY(markedBlock(brokenEditor, line));
        }
        log.clear();
        invoke("render");
        QVERIFY(log.contains("Done..."));
        QCOMPARE(int(markedBlocks(brokenEditor)), 0);
    }

    // Marking and unmarking an error colours the text but does not change it.
    void errorMarkLeavesTabUnmodified() {
        // The script is loaded from a file so that its tab starts without a star. A new tab has
        // one from the beginning and could not show whether the mark sets it.
        QVERIFY(writeFile(path("broken.vn"), "box\n}\n"));
        startWindow();
        dialogs->fileAnswers << path("broken.vn");
        invoke("open");
        QCOMPARE(tabBar()->tabText(1), QString("broken.vn"));
        invoke("render");
        QVERIFY(markedBlock(editor(), 1));
        QCOMPARE(tabBar()->tabText(1), QString("broken.vn"));
        tabBar()->setCurrentIndex(0);
        invoke("render");
        // The first tab is current now, so editor() would give the wrong one; the marked editor is
        // taken from the stack by its index.
        QCOMPARE(int(markedBlocks(
                     qobject_cast<QTextEdit*>(child<QStackedWidget>("editorStack")->widget(1)))),
                 0);
        QCOMPARE(tabBar()->tabText(1), QString("broken.vn"));
    }

    // A failed build leaves the last good picture in the view, with its camera and background,
    // also when the script moved the camera before it failed; the next good build replaces it.
    void failedBuildKeepsTheLastPicture_data() {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("parse error") << "box\n}\n"
                                     << "Unexpected symbol found. At this scope only RULE and "
                                        "SET statements are allowed. Found: }";
        // This script sets a background and moves the camera before it fails at "set foo". Neither
        // change may reach the view.
        QTest::newRow("build error")
            << "set background red\nset translation [1 2 3]\nset foo 1\nsphere\n"
            << "Unknown command: foo";
    }
    void failedBuildKeepsTheLastPicture() {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        startWindow();
        renderScript("set background white\nbox\n{ x 2 } box\n");
        QCOMPARE(view()->objectCount(), 2);
        // Read after the good build, so that it is the camera that belongs to the picture which
        // has to stay.
        const Float3 translation = view()->translation();
        LogRecorder log;
        renderScript(broken);
        QVERIFY2(log.contains(message), qPrintable(log.lines.join("\n")));
        QVERIFY(!log.contains("Done..."));
        QCOMPARE(view()->objectCount(), 2);
        QCOMPARE(view()->scene().boxes().size(), std::size_t(2));
        QCOMPARE(view()->backgroundColor(), QColor(255, 255, 255));
        QCOMPARE(view()->translation(), translation);
        // Another tab and back: the tab still holds its last good build.
        invoke("newFile");
        QCOMPARE(view()->objectCount(), 0);
        tabBar()->setCurrentIndex(0);
        QCOMPARE(view()->objectCount(), 2);

        // A good build replaces the kept picture completely: one sphere in place of two boxes, and
        // the white background is gone because this script does not set one.
        renderScript("sphere\n");
        QVERIFY(log.contains("Done..."));
        QCOMPARE(view()->objectCount(), 1);
        QCOMPARE(view()->scene().spheres().size(), std::size_t(1));
        QCOMPARE(view()->backgroundColor(), QColor(0, 0, 0));
    }

    // A set command that fails while the script builds points at its line.
    void setCommandErrorMarksItsLine() {
        startWindow();
        LogRecorder log;
        renderScript("box\n  set foo 1\n");
        QVERIFY(log.contains("Unknown command: foo"));
        // The position is that of the command's name and not of "set": after two spaces, "set"
        // takes columns 3 to 5 and "foo" starts at 7.
        QCOMPARE(logList()->item(logList()->count() - 1)->text(), QString("At line 2, column 7."));
        QCOMPARE(view()->objectCount(), 0);
        QVERIFY(markedBlock(editor(), 1));
        QCOMPARE(int(markedBlocks(editor())), 1);
    }

    void cursorPositionInStatusBar() {
        startWindow();
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(defaultScript.indexOf("box") + 2);
        editor()->setTextCursor(cursor);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Position: %1, Line: 2, Column: 3").arg(defaultScript.indexOf("box") + 2));
    }

    // A rule left open at the end of the input: its brace is marked, the hint names the rule.
    void unclosedRuleMarksItsBrace() {
        startWindow();
        LogRecorder log;
        renderScript("box\nrule r {\nbox\n");
        QVERIFY(log.contains("A rule definition must end with a right bracket. Found: #END#"));
        QVERIFY(log.contains("At line 2, column 8."));
        QVERIFY(log.contains("Hint: the '{' of rule 'r' is never closed: end the rule with '}'."));
        QVERIFY(markedBlock(editor(), 1));
        QCOMPARE(int(markedBlocks(editor())), 1);
    }

    // While a build runs the builder lets events through, behind a progress dialog that is
    // modal over the window once the build has run for a moment. A render arriving meanwhile
    // is refused.
    void renderDuringBuildIsRefused() {
        startWindow();
        LogRecorder log;
        QString dialogState;
        QTimer::singleShot(0, window, [&] { QMetaObject::invokeMethod(window, "render"); });
        QTimer::singleShot(BuildProgressDialog::showDelayMs + 100, window, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogState = QString("%1 %2 %3 %4")
                              .arg(dialog->parentWidget() == window)
                              .arg(dialog->windowModality() == Qt::WindowModal)
                              .arg(dialog->labelText().startsWith("Building objects..."))
                              .arg(dialog->maximum());
            QMetaObject::invokeMethod(window, "render");
            dialog->findChild<QPushButton*>()->click();
        });
        renderScript(longLoop);
        QCOMPARE(dialogState, QString("1 1 1 100"));
        QCOMPARE(log.count("Parsing..."), 1);
        QCOMPARE(log.count("Done..."), 1);
        QVERIFY(log.contains("User terminated."));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A build that is one long loop still shows its progress and answers Cancel at once.
    void longLoopAnswersCancel() {
        startWindow();
        LogRecorder log;
        QElapsedTimer clock;
        qint64 pressedAt = -1;
        QString labelAtPress;
        QTimer::singleShot(BuildProgressDialog::showDelayMs + 200, window, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            labelAtPress = dialog->labelText();
            pressedAt = clock.elapsed();
            dialog->findChild<QPushButton*>()->click();
        });
        clock.start();
        renderScript(longLoop);
        const qint64 endedAt = clock.elapsed();
        QVERIFY(pressedAt >= 0);
        QVERIFY2(labelAtPress.contains("Objects: "), qPrintable(labelAtPress));
        QVERIFY(log.contains("User terminated."));
        // Generous: only a build that ran on past the press fails.
        QVERIFY2(endedAt - pressedAt < 3000, qPrintable(QString::number(endedAt - pressedAt)));
    }

    // A close arriving during a build cancels the build, and the window closes once it has
    // ended, asking about unsaved tabs as usual.
    void closeDuringBuildCancelsFirst() {
        startWindow();
        LogRecorder log;
        dialogs->boxAnswers << QMessageBox::Discard;
        // Starts as true, so that the test also fails if the timer did not fire during the build.
        // The close inside the build must return false: it cancels the build and leaves the
        // closing for later.
        bool closed = true;
        QTimer::singleShot(0, window, [&] { closed = window->close(); });
        renderScript(longBuild);
        QVERIFY(!closed);
        QVERIFY(window);
        QVERIFY(log.contains("User terminated."));
        QVERIFY(log.contains("Done..."));
        // No question was asked while the build was running. QTRY_VERIFY then runs the event loop,
        // in which the postponed close asks about the changed script and takes the queued Discard.
        QVERIFY(dialogs->asked.isEmpty());
        QTRY_VERIFY(window.isNull());
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Unsaved changes"));
    }

    void cameraSettingsAfterStart() {
        startWindow();
        invoke("newFile");
        LogRecorder log;
        invoke("insertCameraSettings");
        const QString expected = "// Camera settings. Place these before first rule call.\n"
                                 "set translation [0 0 -20]\n"
                                 "set rotation [1 0 0 0 1 0 0 0 1]\n"
                                 "set pivot [0 0 0]\n"
                                 "set scale 0.4";
        // The settings go in at the cursor, which stands at the start of a new tab, and end
        // without a line break. The opening comment therefore follows "set scale 0.4" on the same
        // line.
        QCOMPARE(editor()->toPlainText(), expected + "// Write Vornic code here...\n");
        QCOMPARE(log.lines,
                 (QStringList{"Camera settings are now pasted into the script window.",
                              "Remember to clear previous 'set' commands if necessary."}));
        QCOMPARE(tabBar()->tabText(1), QString("Unnamed*"));
    }

    // Fit View centres the structure and sizes it to the view, keeping the turn, from the
    // Render menu, the view's context menu and its shortcut alike.
    void fitViewFramesTheStructure_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("Render menu") << "menu";
        QTest::newRow("context menu") << "context menu";
        QTest::newRow("shortcut") << "shortcut";
    }
    void fitViewFramesTheStructure() {
        QFETCH(QString, from);
        startWindow();
        // The box reaches from 30 to 31 in x and from 0 to 1 in y and z, so its centre, the pivot
        // expected below, is (30.5, 0.5, 0.5).
        renderScript("{ x 30 } box\n");
        // A rotation other than the initial one, so that a fit which reset the camera altogether
        // would be noticed.
        const Float4x4 turn = Float4x4::rotation({0, 1, 0}, 0.4f);
        view()->setRotation(turn);
        if (from == "menu") {
            QAction* fit = action("actionFitView");
            QVERIFY(window->menuBar()->findChildren<QMenu*>().size() > 0);
            // The flag is collected over the menus found, since the action has to be in the one
            // titled "&Render" and not just somewhere in the menu bar.
            bool inRenderMenu = false;
            for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
                inRenderMenu |= menu->title() == "&Render" && menu->actions().contains(fit);
            QVERIFY(inRenderMenu);
            fit->trigger();
        } else if (from == "context menu") {
            QAction* fit = nullptr;
            for (QAction* a : view()->contextMenu()->actions())
                if (a->objectName() == "actionFitView")
                    fit = a;
            QVERIFY(fit);
            fit->trigger();
        } else {
            QApplication::setActiveWindow(window);
            QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_0));
        }
        QCOMPARE(view()->pivot(), Float3(30.5f, 0.5f, 0.5f));
        QCOMPARE(view()->rotation(), turn);
        // The camera starts with a scale of 0.4, so a value above 1 shows that the fit really
        // enlarged the small box.
        QVERIFY(view()->scale() > 1.0); // a unit box fills much of the view
    }
};

int main(int argc, char** argv) {
    return runWindowTest<TestMainWindow>(argc, argv);
}

#include "tst_mainwindow.moc"
