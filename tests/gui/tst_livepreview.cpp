// Build while typing and the View menu's saved views and named directions, in the window with
// real key events.

#include "scene/ViewPresets.h"

#include "../support/LogRecorder.h"
#include "WindowTestKit.h"

#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using namespace Tesserin::Gui;
using Tesserin::Base::Math::Float3;
using Tesserin::Scene::Camera;

namespace {

// Compares exactly, without a tolerance, because a restored view must bring back the very numbers
// that were saved. The projection is left out; the saved view test checks the viewport width by
// itself.
bool sameCamera(const Camera& a, const Camera& b) {
    return a.translation.x == b.translation.x && a.translation.y == b.translation.y &&
           a.translation.z == b.translation.z && a.scale == b.scale && a.rotation == b.rotation &&
           a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y && a.pivot.z == b.pivot.z;
}

// Finds an entry by its exact text among the menu's own actions, without descending into submenus.
// The null result is used too: tests take it as proof that a view is not listed.
QAction* entry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The error mark: the line's background in the highlighter's error colour.
bool markedAsError(const QTextBlock& block) {
    // A syntax highlighter puts its colours in the block's layout and leaves the document's own
    // character formats alone, so the mark can only be found here.
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextLayout::FormatRange& range) {
        return range.format.background().color() == QColor(Qt::yellow);
    });
}

// Counts lines instead of just finding one, so a test can tell a message logged once from one
// repeated by a later build.
int linesContaining(const LogRecorder& log, const QString& part) {
    return int(std::count_if(log.lines.cbegin(), log.lines.cend(),
                             [&](const QString& line) { return line.contains(part); }));
}

} // namespace

// Each test calls startWindow() itself, after init() has filled the scratch folder, so it can add
// files first or close and start again to check what was kept. The helpers look widgets up anew on
// each call and therefore follow the current window and tab.
class TestLivePreview : public QObject, public WindowFixture {
    Q_OBJECT

    QTextEdit* editor() const {
        return qobject_cast<QTextEdit*>(
            window->findChild<QStackedWidget*>("editorStack")->currentWidget());
    }
    EngineWidget* view() const { return window->findChild<EngineWidget*>("view"); }
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(name); }
    QString path(const QString& name) const { return scratch->path(name); }
    void putCursorAt(int position) {
        // textCursor() returns a copy; moving it has no effect on the editor until it is set back.
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(position);
        editor()->setTextCursor(cursor);
    }
    // Turns building while typing on and shows the script built by it.
    void startLive(const QString& script, int objects) {
        // Switched on before the text is set, so that the change of text is what starts the build.
        // A failed wait returns from this helper only, and the calling test runs on.
        action("actionBuildWhileTyping")->setChecked(true);
        editor()->setPlainText(script);
        QTRY_COMPARE(view()->objectCount(), objects);
    }

private slots:
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
    }
    void cleanup() {
        // The window goes first, while the scratch folder it works in still exists.
        closeWindow();
        scratch.reset();
    }

    void offByDefaultAndKeptAsASetting() {
        startWindow();
        QVERIFY(!action("actionBuildWhileTyping")->isChecked());
        QTest::keyClicks(editor(), "sphere ");
        // A build that must not happen cannot be polled for, so the test waits a fixed time. Had
        // one run, the text "sphere box" would have given two objects.
        QTest::qWait(600);
        QCOMPARE(view()->objectCount(), 0);
        action("actionBuildWhileTyping")->setChecked(true);
        closeWindow();
        startWindow();
        QVERIFY(action("actionBuildWhileTyping")->isChecked());
    }

    void buildsOnlyOnceTheTypingPauses() {
        startWindow();
        startLive("1 * { x 1 } box\n", 1);
        // The cursor sits just after the "1", so the two zeros turn the count into 10 and then
        // 100. A build started too early would show as 10 objects.
        putCursorAt(1);
        // Each key starts the pause again: no build while keys come quicker than it.
        QTest::keyClick(editor(), Qt::Key_0);
        QTest::qWait(150);
        QCOMPARE(view()->objectCount(), 1);
        QTest::keyClick(editor(), Qt::Key_0);
        QTest::qWait(150);
        QCOMPARE(view()->objectCount(), 1);
        QTRY_COMPARE(view()->objectCount(), 100);
        // Position 1 plus two typed characters: the build has not moved the cursor.
        QCOMPARE(editor()->textCursor().position(), 3);
    }

    void errorKeepsThePictureAndMarksItsLine() {
        startWindow();
        startLive("box\nsphere\n", 2);
        // The scene's address serves as its identity. The object count cannot tell a kept picture
        // from a rebuilt one here, since the repaired script also gives two objects.
        const auto* shown = &view()->scene();
        LogRecorder log;
        QWidget* focused = QApplication::focusWidget();
        // "box" and its line break take 4 characters and "sphere" 6, so 10 is the end of the
        // second line. The two typed characters then bring the cursor to 12.
        putCursorAt(10);
        QTest::keyClicks(editor(), " }");
        const QTextBlock secondLine = editor()->document()->findBlockByNumber(1);
        QTRY_VERIFY(markedAsError(secondLine));
        QCOMPARE(&view()->scene(), shown);
        QCOMPARE(view()->objectCount(), 2);
        QCOMPARE(editor()->textCursor().position(), 12);
        QCOMPARE(QApplication::focusWidget(), focused);
        // Marking the line is no change of the text: nothing builds again, nothing repeats.
        QTest::qWait(700);
        QCOMPARE(linesContaining(log, "At line 2"), 1);
        // Another key with the same error marks it again without logging it again.
        QTest::keyClick(editor(), Qt::Key_Space);
        QTest::qWait(700);
        QCOMPARE(linesContaining(log, "At line 2"), 1);
        // Three presses remove the last space, the brace and the space before it, which leaves
        // "sphere" and a script that builds again.
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTRY_VERIFY(&view()->scene() != shown);
        QCOMPARE(view()->objectCount(), 2);
        QVERIFY(!markedAsError(secondLine));
    }

    void slowOrLimitedScriptTurnsItOffForItsTab_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        // This rule recurses without placing a shape, so the object count never grows and the very
        // deep recursion runs into the time allowed.
        QTest::newRow("slow") << "set maxdepth 100000000\nR\nrule R { { x 1 } R }\n"
                              << "builds while typing must take less than 200 ms";
        // R calls itself without end and places a box each time, so a build limit is what stops
        // it.
        QTest::newRow("limit") << "R\nrule R { box { x 1 } R }\n"
                               << "the build stopped at a limit";
    }
    void slowOrLimitedScriptTurnsItOffForItsTab() {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        startWindow();
        startLive("box\n", 1);
        LogRecorder log;
        editor()->setPlainText(script);
        QTRY_COMPARE(linesContaining(log, "Build while typing is off for this tab"), 1);
        QCOMPARE(linesContaining(log, reason), 1);
        // Taken only after the tab has been switched off, so any later build from typing would
        // replace this scene and be noticed.
        const auto* shown = &view()->scene();
        QTest::keyClicks(editor(), "box ");
        QTest::qWait(700);
        QCOMPARE(&view()->scene(), shown);
        QCOMPARE(linesContaining(log, "Build while typing is off for this tab"), 1);
        // Still on for another tab.
        QVERIFY(QMetaObject::invokeMethod(window, "newFile"));
        editor()->setPlainText("sphere\nsphere\nsphere\n");
        QTRY_COMPARE(view()->objectCount(), 3);
    }

    void quickRenderTurnsItOnAgain() {
        startWindow();
        startLive("box\n", 1);
        LogRecorder log;
        editor()->setPlainText("R\nrule R { box { x 1 } R }\n");
        QTRY_COMPARE(linesContaining(log, "Build while typing is off for this tab"), 1);
        // Setting good text is not enough to resume; the explicit render is what switches the tab
        // back on. The typed "box " then makes three boxes, which only a build from typing can
        // show.
        editor()->setPlainText("box\nbox\n");
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        QVERIFY(log.contains("Build while typing is on again for this tab."));
        QTest::keyClicks(editor(), "box ");
        QTRY_COMPARE(view()->objectCount(), 3);
    }

    void savedViewRestoresItsCamera() {
        QVERIFY(scratch->write("scene.vn", "box\n"));
        startWindow();
        window->openScript(path("scene.vn"));
        // Rotation, translation, scale and pivot are all changed, so that restoring has each part
        // of the camera to bring back.
        view()->setRotation(*Tesserin::Scene::viewRotation("left"));
        view()->setTranslation(Float3(1.0f, 2.0f, -30.0f));
        view()->setScale(0.7);
        view()->setPivot(Float3(0.5f, 0.0f, 0.25f));
        // Held by value, so resetting the view below does not alter it.
        const Camera saved = view()->camera();
        // The surplus spaces are deliberate: the menu entry is expected as "Side view", trimmed
        // and with inner runs of spaces reduced to one.
        dialogs->textAnswers << "  Side   view ";
        action("actionSaveView")->trigger();
        QCOMPARE(dialogs->asked.value(0).kind, QString("text"));
        view()->resetView();
        QVERIFY(!sameCamera(view()->camera(), saved));

        QAction* restore = entry(menu("menuViews"), "Side view");
        QVERIFY(restore);
        restore->trigger();
        QVERIFY(sameCamera(view()->camera(), saved));
        // The view's own projection stays.
        QCOMPARE(view()->camera().viewportWidth(), saved.viewportWidth());

        // Written into the script as the commands that set it.
        editor()->clear();
        entry(menu("menuWriteView"), "Side view")->trigger();
        QVERIFY(editor()->toPlainText().contains("set translation [1 2 -30]"));
        QVERIFY(editor()->toPlainText().contains("set scale 0.7"));

        // Kept with the file: another window that opens it has it.
        closeWindow();
        startWindow();
        // The view belongs to scene.vn, so it must not be listed before that file is opened.
        QVERIFY(!entry(menu("menuViews"), "Side view"));
        window->openScript(path("scene.vn"));
        restore = entry(menu("menuViews"), "Side view");
        QVERIFY(restore);
        restore->trigger();
        QVERIFY(sameCamera(view()->camera(), saved));

        entry(menu("menuDeleteView"), "Side view")->trigger();
        QVERIFY(!entry(menu("menuViews"), "Side view"));
        // Starting again shows that the deletion was stored and did not just take the entry out of
        // the open menu.
        closeWindow();
        startWindow();
        window->openScript(path("scene.vn"));
        QVERIFY(!entry(menu("menuViews"), "Side view"));
    }

    void viewOfAScriptWithoutFileIsRefused() {
        startWindow();
        QVERIFY(QMetaObject::invokeMethod(window, "newFile"));
        LogRecorder log;
        action("actionSaveView")->trigger();
        // The refusal comes before the question for a name, so the user does not type one in vain.
        QVERIFY(dialogs->asked.isEmpty());
        QVERIFY(log.contains("Views are kept with the script's file: save the script first."));
    }

    void directionShortcutSetsItsCamera_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("name");
        QTest::newRow("front") << QKeySequence(Qt::CTRL | Qt::Key_1) << "front";
        QTest::newRow("top") << QKeySequence(Qt::CTRL | Qt::Key_5) << "top";
        QTest::newRow("iso") << QKeySequence(Qt::CTRL | Qt::Key_7) << "iso";
    }
    void directionShortcutSetsItsCamera() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, name);
        startWindow();
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        // An oblique rotation to start from, so the check cannot pass on a camera that already
        // faced the named direction.
        view()->setRotation(Tesserin::Base::Math::Float4x4::rotation(Float3(1, 1, 0), 0.3f));
        // Qt matches shortcuts against the active window, so the window is made active before the
        // keys are sent.
        QApplication::setActiveWindow(window);
        QTest::keySequence(window, keys);
        QCOMPARE(view()->rotation(), *Tesserin::Scene::viewRotation(name));
        // Framed from there: the box's centre is the pivot.
        QCOMPARE(view()->pivot().x, 0.5f);
    }

    void noTwoCommandsShareAShortcut() {
        startWindow();
        QHash<QKeySequence, QString> owners;
        for (const QAction* action : window->findChildren<QAction*>()) {
            const QKeySequence keys = action->shortcut();
            // Actions without a shortcut all share the empty sequence and would otherwise be
            // reported as clashing.
            if (keys.isEmpty())
                continue;
            QVERIFY2(!owners.contains(keys), qPrintable(keys.toString() + ": " + owners[keys] +
                                                        " and " + action->objectName()));
            owners.insert(keys, action->objectName());
        }
        // Guards against an empty pass: if no shortcuts had been collected, the loop would have
        // found no clash either.
        QVERIFY(owners.contains(QKeySequence(Qt::CTRL | Qt::Key_7)));
    }
};

int main(int argc, char** argv) {
    return runWindowTest<TestLivePreview>(argc, argv);
}

#include "tst_livepreview.moc"
