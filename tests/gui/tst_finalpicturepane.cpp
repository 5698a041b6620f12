// The final picture pane: passes arrive and add up, a new start begins from the first
// sample, and closing while the worker traces neither hangs nor crashes. Following a view
// (on a display with OpenGL, Xvfb): a camera change or a new scene starts the trace again, a
// drag shows the view's own picture and the release traces the new camera.

#include "gui/view/EngineWidget.h"
#include "gui/view/FinalPicturePane.h"

#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "trace/FinalPicture.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Tesserin::Gui::FinalPicturePane;

namespace {

Tesserin::Scene::Scene smallScene() {
    Tesserin::Scene::Scene scene;
    scene.addBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0.5f, 0.2f, 1}});
    scene.addSphere({{2, 0.5f, 0.5f}, 0.5f, {0.2f, 0.5f, 1, 1}});
    return scene;
}

Tesserin::Scene::Camera camera(const Tesserin::Scene::Scene& scene, int w, int h) {
    Tesserin::Scene::Camera c;
    c.setViewport(w, h);
    c.fitToBounds(scene.bounds());
    return c;
}

void sendMouse(QWidget* view, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent e(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// A view showing the small scene, on screen, and a pane following it.
struct FollowedView {
    Tesserin::Gui::EngineWidget view{nullptr};
    FinalPicturePane pane;

    FollowedView() {
        view.resize(64, 48);
        view.show();
        view.showScene(std::make_shared<Tesserin::Scene::Scene>(smallScene()));
        view.fitView();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        pane.show();
        pane.follow(&view);
        QTRY_VERIFY_WITH_TIMEOUT(pane.samples() >= 1, 60000);
    }
};

} // namespace

class TestFinalPicturePane : public QObject {
    Q_OBJECT

private slots:
    void passesArriveAndAddUp() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        const Tesserin::Scene::Scene scene = smallScene();
        FinalPicturePane pane;
        pane.start(scene, camera(scene, 40, 30), {1, 1, 1});
        QTRY_VERIFY_WITH_TIMEOUT(pane.samples() >= 3, 60000);
        QCOMPARE(pane.picture().size(), QSize(40, 30));
        QVERIFY(pane.status().contains(QLatin1String("samples a pixel")));

        // Starting again begins from nothing, at the new size.
        pane.start(scene, camera(scene, 20, 10), {0, 0, 0});
        QCOMPARE(pane.samples(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pane.samples() >= 1, 60000);
        QCOMPARE(pane.picture().size(), QSize(20, 10));
        pane.stop();
        const int stopped = pane.samples();
        QTest::qWait(100);
        QCOMPARE(pane.samples(), stopped);
    }

    void closingWhileTracingStopsTheWorker() {
        const Tesserin::Scene::Scene scene = smallScene();
        auto pane = std::make_unique<FinalPicturePane>();
        pane->start(scene, camera(scene, 64, 48), {0, 0, 0});
        pane.reset();
        QTest::qWait(50); // no pass arrives at a pane that is gone
    }

    void saysWhyItCannotTrace() {
        const Tesserin::Scene::Scene scene = smallScene();
        Tesserin::Scene::Camera singular = camera(scene, 8, 8);
        singular.scale = 0.0;
        FinalPicturePane pane;
        pane.start(scene, singular, {0, 0, 0});
        QTRY_VERIFY_WITH_TIMEOUT(pane.status().startsWith(QLatin1String("Cannot trace")), 60000);
        QCOMPARE(pane.samples(), 0);
    }

#ifdef TESSERIN_CLI
    // A saved picture carries its build and how it was traced: the command line traces the
    // same picture again from it alone.
    // Plain and denoised: the window's picture is the command line's at the same settings.
    void savedPictureRebuildsItself_data() {
        QTest::addColumn<bool>("denoise");
        QTest::newRow("plain") << false;
        QTest::newRow("denoised") << true;
    }
    void savedPictureRebuildsItself() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        QFETCH(bool, denoise);
        const QString script = "set background #203040\n{ s 2 color #ff8040 } box\n"
                               "{ x 2 } sphere\n";
        Tesserin::Scene::Scene scene;
        Tesserin::Engine::SceneRecorder recorder(&scene);
        Tesserin::Engine::ScriptBuildRequest request;
        request.script = script;
        request.seed = 4;
        Tesserin::Engine::buildScript(request, recorder);
        FinalPicturePane pane;
        pane.setBuild(Tesserin::Export::Picture::PictureBuild{script, 4});
        Tesserin::Trace::TraceSettings settings;
        settings.denoise = denoise;
        pane.start(scene, camera(scene, 48, 36), scene.viewSettings().background, settings);
        QTRY_VERIFY_WITH_TIMEOUT(pane.samples() >= 2, 60000);
        pane.stop();

        QTemporaryDir dir;
        QString error;
        QVERIFY2(pane.saveTo(dir.filePath("final.png"), error), qPrintable(error));
        const QImage saved(dir.filePath("final.png"));
        QCOMPARE(saved.text("Seed"), QString("4"));
        QCOMPARE(saved.text("Renderer"), QString("trace"));
        QVERIFY(saved.text("Renderer-Settings")
                    .startsWith(QString("--renderer trace --spp %1 ").arg(pane.samples())));
        QVERIFY(saved.text("Picture-Settings").startsWith("--size 48x36 --camera-numbers "));
        QCOMPARE(saved.text("Renderer-Settings").contains("--denoise"), denoise);

        QProcess cli;
        cli.start(TESSERIN_CLI,
                  {"-q", "--rebuild", dir.filePath("final.png"), "-o", dir.filePath("again.png")});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        QCOMPARE(QImage(dir.filePath("again.png")), saved);

        QVERIFY(!pane.saveTo(dir.filePath("missing/final.png"), error));
        QVERIFY2(error.contains("No such file or directory"), qPrintable(error));
    }
#endif
    void followingRestartsOnACameraOrSceneChange() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        FollowedView f;
        QCOMPARE(f.pane.tracedCamera(), f.view.camera());

        Tesserin::Scene::Camera turned = f.view.camera();
        turned.scale *= 0.5;
        f.view.setCamera(turned);
        QTRY_COMPARE_WITH_TIMEOUT(f.pane.tracedCamera(), turned, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.pane.samples() >= 1, 60000);

        // A new build: an empty scene on a black background traces all black.
        f.view.setBackgroundColor(0, 0, 0);
        f.view.showScene(std::make_shared<Tesserin::Scene::Scene>());
        QTRY_VERIFY_WITH_TIMEOUT(
            f.pane.samples() >= 1 && f.pane.picture().pixel(32, 24) == qRgb(0, 0, 0), 60000);
        // Nothing changed since: the picture keeps adding up instead of starting over.
        const int samples = f.pane.samples();
        QTRY_VERIFY_WITH_TIMEOUT(f.pane.samples() > samples, 60000);
    }

    void draggingShowsTheViewAndTheReleaseTracesTheNewCamera() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        FollowedView f;
        if (!f.view.hasGL())
            QSKIP("no OpenGL on this display");
        const Tesserin::Scene::Camera before = f.view.camera();
        sendMouse(&f.view, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::NoButton);
        sendMouse(&f.view, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&f.view, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::LeftButton);
        QVERIFY(f.view.isDragging());
        QTRY_VERIFY_WITH_TIMEOUT(f.pane.showsView(), 5000);
        QVERIFY(f.pane.status().startsWith(QLatin1String("Following the view")));
        // The trace rests while the view moves.
        const int samples = f.pane.samples();
        QTest::qWait(300);
        QCOMPARE(f.pane.samples(), samples);

        sendMouse(&f.view, QEvent::MouseButtonRelease, {40, 30}, Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.pane.showsView(), 5000);
        QVERIFY(!(f.view.camera() == before));
        QCOMPARE(f.pane.tracedCamera(), f.view.camera());
        QTRY_VERIFY_WITH_TIMEOUT(f.pane.samples() >= 1, 60000);
    }

    void settingsTraceAgainAndTheSamplesStopIt() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        FollowedView f;
        f.pane.findChild<QSpinBox*>(QStringLiteral("samples"))->setValue(3);
        QTRY_COMPARE_WITH_TIMEOUT(f.pane.samples(), 3, 60000);
        QTest::qWait(300);
        QCOMPARE(f.pane.samples(), 3);
        // So dark that the lit box is black, as is the dark grey background.
        f.pane.findChild<QDoubleSpinBox*>(QStringLiteral("exposure"))->setValue(-20);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.pane.samples() == 3 && f.pane.picture().pixel(32, 24) == qRgb(0, 0, 0), 60000);
    }

    void closingStopsFollowing() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
        FollowedView f;
        f.pane.close();
        const int samples = f.pane.samples();
        Tesserin::Scene::Camera turned = f.view.camera();
        turned.scale *= 2.0;
        f.view.setCamera(turned);
        QTest::qWait(300);
        QCOMPARE(f.pane.samples(), samples);
        QVERIFY(!(f.pane.tracedCamera() == turned));
    }
};

QTEST_MAIN(TestFinalPicturePane)
#include "tst_finalpicturepane.moc"
