// The final picture pane: passes arrive and add up, a new start begins from the first
// sample, and closing while the worker traces neither hangs nor crashes.

#include "gui/view/FinalPicturePane.h"

#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "trace/FinalPicture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    void savedPictureRebuildsItself() {
        if (!Tesserin::Trace::available())
            QSKIP("this build has no path tracer");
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
        pane.start(scene, camera(scene, 48, 36), scene.viewSettings().background);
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
};

QTEST_MAIN(TestFinalPicturePane)
#include "tst_finalpicturepane.moc"
