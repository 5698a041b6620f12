// The view on a display whose OpenGL contexts lack the fixed-function pipeline (a core
// profile, or OpenGL ES): it must behave as without OpenGL, with its one warning, and never
// draw. The context kind comes from the command line, so one program covers both.

#include "TestView.h"
#include "gl/SceneDrawer.h"

#include "../support/LogRecorder.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>

#include <cstring>

using namespace Tesserin::Gl;

class TestViewWithoutFixedFunction : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QOpenGLContext probe;
        if (!probe.create())
            QSKIP("this display cannot make such a context");
        QOffscreenSurface surface;
        surface.setFormat(probe.format());
        surface.create();
        QVERIFY(probe.makeCurrent(&surface));
        SceneDrawer drawer;
        QVERIFY(!drawer.initialize());
        QVERIFY(std::strlen(drawer.refusal()) > 0);
        qInfo("refused: %s", drawer.refusal());
        probe.doneCurrent();
    }

    void viewStaysEmptyWithOneWarning() {
        LogRecorder log;
        TestView view;
        view.resize(200, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scene().addBox({{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0, 1}});
        view.requestRedraw();
        QTest::qWait(100);
        QVERIFY(!view.hasGL());
        QVERIFY(view.grabFramebuffer().isNull());
        QCOMPARE(log.count("No OpenGL context could be created: the 3D view stays empty."), 1);
        // Redraw requests and repaints leave it at the one warning.
        view.requestRedraw();
        view.update();
        QTest::qWait(100);
        QCOMPARE(log.count("No OpenGL context could be created: the 3D view stays empty."), 1);
    }
};

int main(int argc, char** argv) {
    QSurfaceFormat format;
    if (argc > 1 && std::strcmp(argv[1], "--gles") == 0) {
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(2, 0);
    } else {
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setVersion(3, 3);
    }
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    TestViewWithoutFixedFunction test;
    // QTest reads the remaining arguments as its own.
    int testArgc = 1;
    return QTest::qExec(&test, testArgc, argv);
}

#include "tst_viewwithoutfixedfunction.moc"
