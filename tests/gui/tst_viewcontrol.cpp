// Mouse control of the 3D view, and a view on a machine without OpenGL. Runs headless: the
// camera arithmetic needs no GL context.

#include "TestView.h"
#include "gui/view/ViewSceneRecorder.h"

#include "../support/LogRecorder.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using namespace Tesserin::Gl;
using namespace Tesserin::Gui;
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

// Events are built by hand and sent straight to a view that is new for each test. Drags are
// measured from the position of the move before, so a test starts with a plain move to set that
// position. Except in the last test the view is never shown, so no paint serves the redraw
// requests that are counted.
class TestViewControl : public QObject {
    Q_OBJECT

    std::unique_ptr<TestView> view;
    std::unique_ptr<QMenu> menu;

    // A move is not caused by a button, so the event names none as its cause and carries the held
    // ones in `buttons`. sendEvent() returns after delivery, so the view can be checked at once.
    void move(const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(view.get(), &e);
    }
    // The released button is the cause of the event and no longer counts among the held ones.
    void release(const QPoint& pos, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonRelease, pos, view->mapToGlobal(pos), button, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    // The delta goes in as the vertical angle, in eighths of a degree: 120 is one notch of a
    // common wheel. The pixel delta stays empty.
    void wheel(int delta) {
        const QPoint pos(200, 150);
        QWheelEvent e(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    }
    static bool fuzzy(const Float3& a, const Float3& b) { return (a - b).length() < 1e-4f; }

private slots:
    void init() {
        view = std::make_unique<TestView>();
        // The expected values depend on this size: 40 pixels across or 30 down are each 0.1 of the
        // view.
        view->resize(400, 300);
        menu = std::make_unique<QMenu>();
        view->setContextMenu(menu.get());
    }
    // The view was handed the menu as a plain pointer, so it goes first and never outlives the
    // menu.
    void cleanup() {
        view.reset();
        menu.reset();
    }

    // Without a position to measure from, a first move with buttons held must not jump the camera
    // from some arbitrary origin, nor suppress the menu.
    void firstMoveOnlyRecords() {
        move(QPoint(50, 60), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(view->scale(), 0.4);
        QVERIFY(!view->isContextMenuSuppressed());
        move(QPoint(50, 90), Qt::LeftButton | Qt::RightButton); // dy = 0.1 from the record
        QVERIFY(qAbs(view->scale() - 0.8) < 1e-9);

        // A move that ends at exactly (0, 0) leaves nothing recorded: the next one only records.
        view->resetView();
        move(QPoint(0, 0));
        move(QPoint(120, 90), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(view->scale(), 0.4);
        QCOMPARE(view->rotation(), Float4x4());
    }

    void gestures_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<bool>("suppressedBefore");
        QTest::addColumn<bool>("suppressedAfter");
        // Held as int because the data columns are int, and QTest wants the streamed type to match
        // its column.
        const int l = Qt::LeftButton, r = Qt::RightButton;
        QTest::newRow("left drag rotates and clears") << l << 0 << "rotate" << true << false;
        QTest::newRow("shift+left zooms, flag stays set")
            << l << int(Qt::ShiftModifier) << "zoom" << true << true;
        QTest::newRow("shift+left zooms, flag stays clear")
            << l << int(Qt::ShiftModifier) << "zoom" << false << false;
        // The parentheses are needed: << binds tighter than |.
        QTest::newRow("both buttons zoom and suppress") << (l | r) << 0 << "zoom" << false << true;
        QTest::newRow("right drag pans and suppresses") << r << 0 << "pan" << false << true;
        QTest::newRow("ctrl+left pans") << l << int(Qt::ControlModifier) << "pan" << false << true;
        QTest::newRow("meta+left pans") << l << int(Qt::MetaModifier) << "pan" << false << true;
        QTest::newRow("alt+left rotates (the preview gesture)")
            << l << int(Qt::AltModifier) << "rotate" << true << false;
        // Shift turns only a left drag into a zoom; with the right button the pan stays.
        QTest::newRow("right+shift pans") << r << int(Qt::ShiftModifier) << "pan" << false << true;
        QTest::newRow("no button: nothing, clears") << 0 << 0 << "none" << true << false;
    }

    void gestures() {
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        QFETCH(bool, suppressedBefore);
        QFETCH(bool, suppressedAfter);
        QPoint start(200, 150);
        // No button is held, so this only sets the start position and leaves the flag clear.
        move(start);
        if (suppressedBefore) { // a right drag sets the flag
            // The one-pixel drag also pans, so the camera is reset afterwards. The reset must
            // leave the flag alone, and `start` moves along so that the next move still measures
            // exactly 40 by 30 pixels.
            start += QPoint(1, 0);
            move(start, Qt::RightButton);
            QVERIFY(view->isContextMenuSuppressed());
            view->resetView();
        }
        // A move of 40 pixels right and 30 down: dx = dy = 0.1 of the 400 x 300 view.
        move(start + QPoint(40, 30), Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));

        // A default Float4x4 stands for no turn, which is what a new or reset view has.
        const bool rotated = view->rotation() != Float4x4();
        if (effect == "rotate") {
            QVERIFY(rotated);
            QCOMPARE(view->scale(), 0.4);
        } else if (effect == "zoom") {
            QVERIFY(qAbs(view->scale() - 0.8) < 1e-9); // 0.4 + 4 dy
            QVERIFY(rotated);                          // rolled about the line of sight
            QCOMPARE(view->translation(), Float3(0, 0, -20));
        } else if (effect == "pan") {
            // 0.1 of the view is 6.4 units along either axis. Widget y grows downwards and world y
            // upwards, hence the minus sign for a move down.
            QVERIFY(fuzzy(view->translation(), Float3(6.4f, -6.4f, -20)));
            QVERIFY(!rotated);
        } else {
            QVERIFY(!rotated);
            QCOMPARE(view->scale(), 0.4);
            QCOMPARE(view->translation(), Float3(0, 0, -20));
        }
        QCOMPARE(view->isContextMenuSuppressed(), suppressedAfter);
    }

    void leftDragTurnsTheWorldRigidly() {
        move(QPoint(200, 150));
        move(QPoint(260, 110), Qt::LeftButton);
        const Float4x4 m = view->rotation();
        // Columns stay orthonormal: a pure rotation, however the pointer moved.
        for (int c = 0; c < 3; ++c) {
            // Column c is where axis c ends up, so m(0, 2) below is the x part of the turned z
            // axis.
            const Float3 col(m(0, c), m(1, c), m(2, c));
            QVERIFY(qAbs(col.length() - 1.0f) < 1e-4f);
        }
        // Dragging right turns the front of the world to the right: +z goes to +x.
        QVERIFY(m(0, 2) > 0.1f);
    }

    void degenerateCameraDoesNotPoisonRotation() {
        // A script may set scale 0; dragging must not put NaN or a zero axis into the rotation.
        view->setScale(0.0);
        move(QPoint(200, 150));
        move(QPoint(230, 170), Qt::LeftButton);
        // Exact equality: the drag has to be dropped whole, not just kept finite.
        QCOMPARE(view->rotation(), Float4x4());
    }

    // A right press may come with a move of zero length. It must not count as a pan, or the menu
    // would fail to open on a plain click.
    void rightMoveWithoutMotionChangesNothing() {
        move(QPoint(100, 100));
        move(QPoint(100, 100), Qt::RightButton);
        QVERIFY(!view->isContextMenuSuppressed());
        QCOMPARE(view->translation(), Float3(0, 0, -20));
        QCOMPARE(view->pendingRedraws(), 0);
    }

    void contextMenuOpensOnlyAfterAPlainRightClick() {
        move(QPoint(100, 100));
        release(QPoint(100, 100), Qt::RightButton);
        // The menu position is in global coordinates, while the event's own is local to the view.
        QCOMPARE(view->menuOpenedAt, QList<QPoint>{view->mapToGlobal(QPoint(100, 100))});

        move(QPoint(130, 100), Qt::RightButton); // a pan
        release(QPoint(130, 100), Qt::RightButton);
        QCOMPARE(view->menuOpenedAt.size(), 1);

        move(QPoint(140, 100)); // a move that neither pans nor zooms clears the suppression
        release(QPoint(140, 100), Qt::RightButton);
        QCOMPARE(view->menuOpenedAt.size(), 2);

        // The suppression is clear by now, so it is the left button here, and the missing menu
        // below, that keep the count at 2.
        release(QPoint(140, 100), Qt::LeftButton);
        view->setContextMenu(nullptr);
        release(QPoint(140, 100), Qt::RightButton);
        QCOMPARE(view->menuOpenedAt.size(), 2);
    }

    // A positive delta lowers the scale by 0.015 a notch, a negative one raises it by as much. The
    // minimum is 0.01, and wheel and drag treat it differently.
    void wheelZoomStopsAtTheMinimumScale() {
        wheel(120);
        QVERIFY(qAbs(view->scale() - (0.4 - 0.015)) < 1e-12);
        QVERIFY(view->pendingRedraws() > 0);

        // 0.02 is still above the minimum, so the step is taken in full: 0.02 - 0.015 = 0.005.
        view->setScale(0.02);
        wheel(120); // one step may take it below the minimum
        QVERIFY(qAbs(view->scale() - 0.005) < 1e-12);
        wheel(120);
        wheel(-120); // below the minimum the wheel does nothing, either way
        QVERIFY(qAbs(view->scale() - 0.005) < 1e-12);

        // Drag zoom never goes below the minimum, and lifts the scale back above it.
        move(QPoint(200, 150));
        // 140 pixels up is dy = -0.467, which would take 4 dy = -1.87 off the scale; it is held at
        // 0.01 instead.
        move(QPoint(200, 10), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(view->scale(), 0.01);
        // 30 pixels down is dy = 0.1 and adds about 0.4, after which the wheel works again.
        move(QPoint(200, 40), Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(view->scale() > 0.01);
        const double lifted = view->scale();
        wheel(-120);
        QVERIFY(qAbs(view->scale() - (lifted + 0.015)) < 1e-12);
    }

    void setBackgroundTruncatesChannels_data() {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<QColor>("expected");
        // 0.5 * 255 = 127.5 becomes 127 and 0.25 * 255 = 63.75 becomes 63; rounding would give 128
        // and 64.
        QTest::newRow("truncated, not rounded") << 0.5 << 0.25 << 1.0 << QColor(127, 63, 255);
        // Below the range gives 0, above it 255, and NaN counts as 0.
        QTest::newRow("out of range and NaN clamp") << -0.5 << 2.0 << qQNaN() << QColor(0, 255, 0);
    }

    void setBackgroundTruncatesChannels() {
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(QColor, expected);
        QCOMPARE(view->backgroundColor(), QColor(30, 30, 30));
        view->setBackgroundColor(r, g, b);
        QCOMPARE(view->backgroundColor(), expected);
        // The setter only stores the colour; a caller that wants it on screen has to ask for the
        // redraw.
        QCOMPARE(view->pendingRedraws(), 0);
    }

    void withoutOpenGLTheViewWarnsOnceAndKeepsWorking() {
        if (EngineWidget::openGLAvailable())
            QSKIP("this platform has OpenGL");
        LogRecorder log;
        view->show();
        // Lets the event loop deliver the show and paint events, where a missing context comes to
        // light.
        QTest::qWait(100);
        QCOMPARE(log.lines.filter("OpenGL").size(), 1);
        QVERIFY(!view->hasGL());
        QVERIFY(!view->glSurface());
        QVERIFY(view->grabFramebuffer().isNull());

        // Recording a build needs no context: the objects go into the view's scene as data and are
        // counted as usual.
        Tesserin::Gui::ViewSceneRecorder renderer(view.get());
        renderer.begin();
        renderer.drawBox({}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, QString());
        renderer.end();
        QCOMPARE(view->objectCount(), 1);
        // end() asks for a redraw, so this gives the view a second chance to warn; the count must
        // stay at one.
        QTest::qWait(50);
        QCOMPARE(log.lines.filter("OpenGL").size(), 1);
        QVERIFY(log.contains("Rendering done. Wrote 1 objects."));
    }
};

int main(int argc, char** argv) {
    // The surface format is set before the application object exists, so that whatever it creates
    // can already follow it.
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TestViewControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewcontrol.moc"
