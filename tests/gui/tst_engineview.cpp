// The 3D view under a real GL context (Xvfb): render into the view's frame buffer and read
// pixels back.

#include "TestView.h"
#include "gui/view/ViewSceneRecorder.h"

#include "../support/LogRecorder.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>

#include <dlfcn.h>

#include <GL/gl.h>

using namespace Tesserin::Gl;
using namespace Tesserin::Gui;

namespace {

// The X server's keyboard, pressed through the XTEST extension, loaded at run time so that
// the test needs no X development files.
class XKeyboard {
public:
    XKeyboard() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst || QGuiApplication::platformName() != "xcb")
            return;
        openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        keycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
        sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
        fakeKey = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
        if (openDisplay && closeDisplay && keycode && sync && fakeKey)
            display = openDisplay(nullptr);
    }
    ~XKeyboard() {
        if (display) {
            alt(false);
            closeDisplay(display);
        }
        if (xtst)
            dlclose(xtst);
        if (x11)
            dlclose(x11);
    }
    bool usable() const { return display != nullptr; }
    void alt(bool down) {
        const unsigned long altL = 0xffe9; // XK_Alt_L
        fakeKey(display, keycode(display, altL), down ? 1 : 0, 0);
        sync(display, 0);
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    using Sync = int (*)(void*, int);
    using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    KeysymToKeycode keycode = nullptr;
    Sync sync = nullptr;
    FakeKey fakeKey = nullptr;
};

} // namespace
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;
using Tesserin::Gui::ViewSceneRecorder;

class TestEngineView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestView> view;

    QImage frame() {
        const QImage image = view->grabFramebuffer();
        if (image.isNull())
            qFatal("no frame: the view has no OpenGL context");
        return image.convertToFormat(QImage::Format_RGB32);
    }
    static QColor centre(const QImage& image) {
        // Off the diagonals, where smoothed polygon edges meet.
        return image.pixelColor(image.width() / 2 + 3, image.height() / 2 - 2);
    }
    // Pixels in `area` that are clearly of the given primary: 0 red, 1 green, 2 blue.
    static int countPrimary(const QImage& image, const QRect& area, int primary) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int v[3] = {c.red(), c.green(), c.blue()};
                if (v[primary] > 90 && v[(primary + 1) % 3] < 50 && v[(primary + 2) % 3] < 50)
                    ++n;
            }
        return n;
    }
    static void addUnitBox(ViewSceneRecorder& r) {
        r.drawBox({-0.5f, -0.5f, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, QString());
    }

private slots:
    void init() {
        view = std::make_unique<TestView>();
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY2(view->hasGL(), "these tests need a display with OpenGL (run under Xvfb)");
    }
    void cleanup() { view.reset(); }

    void backgroundIsDarkGreyBeforeARenderAndBlackAfter() {
        QCOMPARE(centre(frame()), QColor(30, 30, 30));
        LogRecorder log;
        ViewSceneRecorder renderer(view.get());
        renderer.begin();
        renderer.end();
        QCOMPARE(centre(frame()), QColor(0, 0, 0));
        QVERIFY(log.contains("Rendering done. Wrote 0 objects."));
    }

    void boxSitsInTheCentreUnderTheStartCamera() {
        ViewSceneRecorder renderer(view.get());
        renderer.begin();
        addUnitBox(renderer); // red, the colour begin() sets
        renderer.end();
        const QImage image = frame();
        const QColor c = centre(image);
        QVERIFY2(c.red() > 150 && c.green() < 60 && c.blue() < 60, qPrintable(c.name()));
        QCOMPARE(image.pixelColor(5, 5), QColor(0, 0, 0));
        QCOMPARE(image.pixelColor(395, 295), QColor(0, 0, 0));
    }

    void scriptCameraAndBackgroundReachTheView() {
        ViewSceneRecorder renderer(view.get());
        renderer.begin();
        renderer.setBackgroundColor({0.5f, 0.25f, 1.0f});
        renderer.setTranslation({3, 0, -20}); // the box moves right, off the centre
        addUnitBox(renderer);
        QCOMPARE(view->pendingRedraws(), 0); // setters ask for nothing, end() does
        renderer.end();
        QVERIFY(view->pendingRedraws() > 0);
        const QImage image = frame();
        QCOMPARE(centre(image), QColor(127, 63, 255));
        QVERIFY(countPrimary(image, QRect(200, 100, 200, 100), 0) > 50);
    }

    void resetViewRestoresTheCameraButNotTheBackground() {
        ViewSceneRecorder renderer(view.get());
        renderer.begin();
        renderer.setBackgroundColor({0, 0, 1});
        addUnitBox(renderer);
        renderer.end();
        view->setTranslation({5, 5, -30});
        view->setScale(2.0);
        view->setRotation(Float4x4::rotation({1, 0, 0}, 1.0f));
        view->setPivot({1, 1, 1});
        QCOMPARE(centre(frame()), QColor(0, 0, 255));

        view->resetView();
        QCOMPARE(view->translation(), Float3(0, 0, -20));
        QCOMPARE(view->scale(), 0.4);
        QCOMPARE(view->rotation(), Float4x4());
        QCOMPARE(view->pivot(), Float3(0, 0, 0));
        const QImage image = frame();
        QCOMPARE(centre(image).red() > 150, true);
        QCOMPARE(image.pixelColor(5, 5), QColor(0, 0, 255));
    }

    // The preview draws every primitive: a wire box each in a small scene, a point each in
    // a large one, every frame the same.
    void altPreviewDrawsEveryPrimitive_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("wires");
        QTest::newRow("5000 objects: wire boxes") << 5000 << true;
        QTest::newRow("12000 objects: points") << 12000 << false;
    }

    void altPreviewDrawsEveryPrimitive() {
        QFETCH(int, count);
        QFETCH(bool, wires);
        // Objects 0 and 1 are large boxes, red on the left and green on the right; the rest
        // are dots far outside the view.
        Tesserin::Scene::Scene& scene = view->scene();
        scene.addBox({{-9, -2, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0, 1}});
        scene.addBox({{5, -2, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {0, 1, 0, 1}});
        for (int i = 2; i < count; ++i)
            scene.addDot({{1000, 1000, 1000}, {1, 1, 1, 1}});
        view->modifiers = Qt::AltModifier;

        const QRect leftHalf(0, 0, 200, 300), rightHalf(200, 0, 200, 300);
        for (int f = 0; f < 2; ++f) {
            const QImage image = frame();
            // Unlit outlines or points only: most of the left box's front face stays empty.
            QVERIFY(countPrimary(image, QRect(85, 140, 20, 20), 0) <= 1);
            const int left = countPrimary(image, leftHalf, 0);
            const int right = countPrimary(image, rightHalf, 1);
            QVERIFY2(left > 0 && right > 0, qPrintable(QString("%1 %2").arg(left).arg(right)));
            QCOMPARE(left > 20, wires);
            QCOMPARE(view->pendingRedraws(), 0); // nothing left to show
        }

        // Released: full drawing again.
        view->modifiers = Qt::NoModifier;
        QTRY_VERIFY(!view->showsPreview());
        QVERIFY(countPrimary(frame(), QRect(95, 145, 10, 10), 0) > 50); // the solid face
    }

    // The view paints a request once, and not at all when nothing on screen would change.
    void aRequestPaintsOnceAndOnlyForAChange() {
        view->scene().addBox(
            {{-0.5f, -0.5f, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0, 1}});
        view->requestRedraw();
        QTRY_COMPARE(view->pendingRedraws(), 0);
        QTest::qWait(50);
        const int painted = view->paints;
        QVERIFY(painted > 0);

        view->requestRedraw(); // nothing changed
        QTRY_COMPARE(view->pendingRedraws(), 0);
        QTest::qWait(50);
        QCOMPARE(view->paints, painted);

        view->setScale(0.5);
        view->requestRedraw();
        QTRY_COMPARE(view->paints, painted + 1);
        QTest::qWait(50);
        QCOMPARE(view->paints, painted + 1);
        QCOMPARE(view->pendingRedraws(), 0);
    }

    // Dragging a scene that draws slowly shows the wire preview, and the full picture once
    // the button is released; switched off, the drag draws the full picture throughout.
    void dragOnASlowSceneDrawsThePreview_data() {
        QTest::addColumn<bool>("fast");
        QTest::newRow("fast drawing on") << true;
        QTest::newRow("fast drawing off") << false;
    }
    void dragOnASlowSceneDrawsThePreview() {
        QFETCH(bool, fast);
        view->scene().addBox({{-2, -2, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0, 1}});
        view->setSlowFrameMs(0.0); // every frame counts as slow
        view->setFastDrawingWhileMoving(fast);
        frame();
        auto move = [this](QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, buttons,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &e);
        };
        move({200, 150}, Qt::LeftButton);
        move({202, 150}, Qt::LeftButton);
        const bool solid = countPrimary(frame(), QRect(190, 140, 20, 20), 0) > 100;
        QCOMPARE(solid, !fast);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(202, 150),
                            view->mapToGlobal(QPointF(202, 150)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &release);
        QVERIFY(view->pendingRedraws() > 0);
        QVERIFY(countPrimary(frame(), QRect(190, 140, 20, 20), 0) > 100);
    }

    // Alt pressed with nothing else asking for a paint shows the preview; released while
    // the preview paints (the paint saw it held), the full picture comes back unasked.
    void altShowsAndEndsThePreviewOnItsOwn() {
        view->scene().addBox({{-2, -2, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0, 1}});
        frame();
        QTRY_COMPARE(view->pendingRedraws(), 0);
        QVERIFY(!view->showsPreview());
        view->modifiers = Qt::AltModifier;
        QTRY_VERIFY(view->showsPreview());

        view->modifiers = Qt::NoModifier;
        QTRY_VERIFY(!view->showsPreview());
        QTRY_COMPARE(view->pendingRedraws(), 0);
        view->altAnswers = 1; // held when the paint starts, released from then on
        QCOMPARE(countPrimary(frame(), QRect(190, 140, 20, 20), 0), 0);
        QVERIFY(view->showsPreview());
        QTRY_VERIFY(!view->showsPreview());
        QVERIFY(countPrimary(frame(), QRect(190, 140, 20, 20), 0) > 100);
    }

    // Alt read from the X server itself: released, the preview ends at the next paint (the
    // application's own modifier state lags behind a release by a long while).
    void releasingAltEndsThePreviewAtOnce() {
        XKeyboard keyboard;
        if (!keyboard.usable())
            QSKIP("needs an X display with the XTEST extension");
        view->realModifiers = true;
        view->scene().addBox({{-2, -2, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0, 1}});
        keyboard.alt(true);
        QTRY_COMPARE(view->modifiersSeen(), Qt::AltModifier);
        QCOMPARE(countPrimary(frame(), QRect(190, 140, 20, 20), 0), 0); // wire boxes only
        keyboard.alt(false);
        QCOMPARE(view->modifiersSeen(), Qt::NoModifier);
        QVERIFY(countPrimary(frame(), QRect(190, 140, 20, 20), 0) > 100);
        QCOMPARE(view->pendingRedraws(), 0);
        const int painted = view->paints;
        QTest::qWait(100);
        QCOMPARE(view->paints, painted); // no repainting once released
    }

    void aSphereIsDrawnLitInItsColour() {
        view->scene().addSphere({{}, 1.0f, {0, 1, 0, 1}});
        const QImage image = view->grabFramebuffer();
        const QColor c = centre(image.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(c.green() > 100 && c.red() < 60, qPrintable(c.name()));
        // Screenshots are opaque, whatever the scene blended.
        QVERIFY(!image.hasAlphaChannel());
    }

    void secondRenderReplacesTheFirst() {
        LogRecorder log;
        ViewSceneRecorder first(view.get());
        first.begin();
        for (int i = 0; i < 3; ++i)
            addUnitBox(first);
        first.end();
        ViewSceneRecorder second(view.get());
        second.begin();
        second.drawSphere({}, 0.5f, "shiny");
        second.end();
        QCOMPARE(view->objectCount(), 1);
        QCOMPARE(log.lines.filter("Rendering done.").last(),
                 QString("Rendering done. Wrote 1 objects."));
    }
};

int main(int argc, char** argv) {
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TestEngineView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engineview.moc"
