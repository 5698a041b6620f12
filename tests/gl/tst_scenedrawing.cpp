// The scene drawn through SceneDrawer, both ways (instanced and plain buffers), against the
// view's former drawing (one immediate-mode block per primitive, kept here as the
// reference): the default script and examples with every kind of primitive, translucency
// and meshes must give the same picture within a small tolerance per pixel.

#include "engine/build/SceneRecorder.h"
#include "gl/SceneDrawer.h"
#include "reference/Object3D.h"
#include "reference/SceneObjects.h"

#include "../support/Pipeline.h"

#include <cmath>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QTest>

#include <optional>

#include <GL/gl.h>

#include <memory>

using namespace Tesserin::Gl;
using Tesserin::Base::Math::Float3;
using Tesserin::Scene::Camera;
using Tesserin::Scene::Rgba;
using Tesserin::Scene::Scene;

namespace {

constexpr int width = 400, height = 300;

// The former drawing: the light and state set once, as the view's initialisation did, then
// every primitive's own GL calls. The second of two frames is kept: the first frame's
// primitives leave state (blending, specular) that the view's second repaint always had.
void referenceFrame(const Scene& scene, const Camera& camera, const Rgba& background) {
    static const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    static const GLfloat diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    static const GLfloat position[4] = {-55.0f, -25.0f, 20.0f, 1.0f};
    static const GLfloat material[4] = {0.0f, 0.8f, 0.2f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);

    std::vector<std::unique_ptr<Object3D>> objects;
    scene.forEachInBuildOrder([&](Tesserin::Scene::Kind kind, std::size_t i) {
        objects.emplace_back(makeObject(scene, kind, i));
    });
    for (int frame = 0; frame < 2; ++frame) {
        glClearColor(background[0], background[1], background[2], background[3]);
        const std::array<int, 4> viewport = camera.deviceViewport();
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(camera.projection().data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(camera.modelView().data());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const auto& o : objects)
            o->draw();
    }
}

// The mean of each `side` x `side` block of pixels.
QImage blocks(const QImage& image, int side) {
    QImage out(image.width() / side, image.height() / side, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int sum[3] = {};
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx) {
                    const QRgb p = image.pixel(x * side + dx, y * side + dy);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            const int n = side * side;
            out.setPixel(x, y, qRgb(sum[0] / n, sum[1] / n, sum[2] / n));
        }
    return out;
}

struct Difference {
    int largest = 0; // the largest channel difference of any pixel
    int beyond = 0;  // pixels that differ by more than the tolerance
};

Difference compare(const QImage& a, const QImage& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, diff);
            if (diff > tolerance)
                ++d.beyond;
        }
    return d;
}

} // namespace

class TestSceneDrawing : public QObject {
    Q_OBJECT

    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    std::size_t pointsDrawn = 0;   // by the last drawnWith()
    std::size_t pointsSent = 0;    // the points it drew them as
    std::size_t boxesHidden = 0;   // left out as hidden by the last drawnWith()
    std::size_t chunksQueried = 0; // tested in a query for being hidden by it

    QImage grab() {
        glFinish();
        return target->toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A scene of `script` (text, or a file under the source tree).
    static Scene built(const QString& script) {
        QString text = script;
        if (script.endsWith(".vn")) {
            QFile file(QStringLiteral(TESSERIN_SOURCE_ROOT "/") + script);
            if (file.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(file.readAll());
        }
        Scene scene;
        Tesserin::Engine::SceneRecorder renderer(&scene);
        buildScript(renderer, text);
        return scene;
    }

    // The scene drawn once by a drawer of its own into a framebuffer of `samples` samples a
    // pixel, boxes drawn as points where they span at most `pointPixels` pixels, seen by
    // `camera` (else the scene's own), hidden chunks left out where `cullHidden`, up to
    // `boxesPerPoint` boxes to a point.
    QImage drawnWith(const Scene& scene, int samples, double pointPixels,
                     const std::optional<Camera>& camera = std::nullopt, bool cullHidden = true,
                     int boxesPerPoint = 4) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setSamples(samples);
        QOpenGLFramebufferObject multisampled(width, height, format);
        if (!multisampled.bind())
            return {};
        SceneDrawer drawer;
        if (!drawer.initialize())
            return {};
        drawer.setPointPixels(pointPixels);
        drawer.setHiddenChunksCulled(cullHidden);
        drawer.setMostBoxesPerPoint(boxesPerPoint);
        drawer.draw(scene, camera.value_or(cameraFor(scene)), {0, 0, 0, 1});
        glFinish();
        pointsDrawn = drawer.boxesDrawnAsPoints();
        pointsSent = drawer.boxPointsSent();
        boxesHidden = drawer.boxesLeftHidden();
        chunksQueried = drawer.chunksQueried();
        drawer.release();
        const QImage image = multisampled.toImage().convertToFormat(QImage::Format_RGB32);
        target->bind();
        return image;
    }

    static Camera cameraFor(const Scene& scene) {
        Camera camera;
        camera.setViewport(width, height);
        const auto& view = scene.viewSettings();
        // Turned so that every box shows three faces, unless the script chose a turn.
        camera.rotation = view.rotation.value_or(
            Tesserin::Base::Math::Float4x4::rotation(Float3(1, 1, 0).normalized(), 0.6f));
        camera.fitToBounds(scene.bounds());
        return camera;
    }

private slots:
    void initTestCase() {
        if (!context.create())
            QSKIP("no OpenGL context");
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            QSKIP("no OpenGL context");
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        target = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
        QVERIFY(target->bind());
    }
    void cleanupTestCase() {
        target.reset();
        context.doneCurrent();
    }

    void matchesTheFormerDrawing_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("shift");
        QTest::newRow("default script") << "Examples/Default.vn" << 0.0;
        QTest::newRow("every primitive") << "Examples/Basics/Primitives.vn" << 0.0;
        QTest::newRow("translucent colours") << "Examples/Basics/Colours.vn" << 0.0;
        QTest::newRow("mesh ribbons") << "Examples/Abstract/Ribbons.vn" << 0.0;
        // Boxes narrower than a pixel, side by side: many chunks, all in view.
        QTest::newRow("lattice narrower than pixels")
            << "set maxobjects 200000\n400 * { x 1 hue 0.5 } 400 * { y 1 b 0.999 } box\n"
            << 0.0;
        // Far more boxes than the view shows: the camera turned aside, so that most of them
        // lie outside it and some cross its edge.
        QTest::newRow("lattice half out of view")
            << "set maxobjects 100000\n40 * { x 1 hue 9 } 40 * { y 1 } 40 * { z 1 b 0.99 } box\n"
            << 1.0;
        // Flat, mirrored, thin, sheared and collapsed boxes, and an opaque box drawn after
        // a translucent one in front of it.
        QTest::newRow("odd boxes") << "{ s 3 3 0 color #80c0ff } box\n"
                                      "{ x 4 s -1 2 1 color #ffa040 } box\n"
                                      "{ x -4 s 2 0.2 1 rx 30 color #a0ff80 } box\n"
                                      "{ y -3 s 1 0 0 } box\n"
                                      "{ y -5 matrix 1 0.5 0 0 1 0 0 0 1 color #ff80ff } box\n"
                                      "{ x 2 y 2 z 3 s 2 color #ffffff a 0.5 } box\n"
                                      "{ x 2.5 y 2.5 color #4060ff } box\n"
                                   << 0.0;
    }

    void matchesTheFormerDrawing() {
        QFETCH(QString, script);
        QFETCH(double, shift);
        QString text = script;
        if (script.endsWith(".vn")) {
            QFile file(QStringLiteral(TESSERIN_SOURCE_ROOT "/") + script);
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(file.readAll());
        }
        Scene scene;
        Tesserin::Engine::SceneRecorder renderer(&scene);
        buildScript(renderer, text);
        QVERIFY(!scene.isEmpty());
        Camera camera = cameraFor(scene);
        // `shift` 1 moves the scene's centre to the view's right edge.
        const double halfWidth = std::tan(camera.fieldOfView * M_PI / 360.0) * width / height;
        camera.translation.x += float(shift * halfWidth * -camera.translation.z);
        const Float3 bg = scene.viewSettings().background;
        const Rgba background = {bg.x, bg.y, bg.z, 1.0f};

        referenceFrame(scene, camera, background);
        const QImage reference = grab();
        for (bool instancing : {true, false}) {
            SceneDrawer drawer;
            QVERIFY(drawer.initialize(instancing));
            QCOMPARE(drawer.method() == SceneDrawer::Method::Instanced, instancing);
            drawer.draw(scene, camera, background);
            const QImage image = grab();
            drawer.release();
            const Difference d = compare(reference, image, 8);
            qInfo("%s %s: largest difference %d, %d pixels beyond", qPrintable(script),
                  instancing ? "instanced" : "plain", d.largest, d.beyond);
            if (qEnvironmentVariableIsSet("TESSERIN_SAVE_FRAMES")) {
                reference.save(QString("/tmp/ref-%1.png").arg(QTest::currentDataTag()));
                image.save(QString("/tmp/%1-%2.png").arg(instancing).arg(QTest::currentDataTag()));
            }
            QVERIFY(d.beyond <= width * height / 500);
        }
    }

    // Opaque spheres behind glass boxes, each sphere built just before its box: far more
    // kind changes than a frame makes draw calls, yet the picture must be the one of every
    // sphere built before every box (two draw calls in build order).
    void translucencyKeepsBuildOrderPastManyKindChanges() {
        const QString rules = "rule ball { { z -2 color #ff8040 } sphere }\n"
                              "rule glass { { color #4080ff a 0.5 } box }\n"
                              "rule pair { ball glass }\n";
        const QString grid = "23 * { x 2 } 23 * { y 2 } ";
        const QString pairs = grid + "pair\n" + rules;
        const QString sorted = grid + "ball\n" + grid + "glass\n" + rules;
        for (bool instancing : {true, false}) {
            QList<QImage> images;
            for (const QString& text : {sorted, pairs}) {
                Scene scene;
                Tesserin::Engine::SceneRecorder recorder(&scene);
                buildScript(recorder, text);
                QCOMPARE(scene.runs().size(), text == pairs ? std::size_t(2 * 23 * 23) : 2u);
                SceneDrawer drawer;
                QVERIFY(drawer.initialize(instancing));
                drawer.draw(scene, cameraFor(scene), {0, 0, 0, 1});
                images << grab();
                drawer.release();
            }
            const Difference d = compare(images[0], images[1], 0);
            qInfo("%s: largest difference %d, %d pixels beyond", instancing ? "instanced" : "plain",
                  d.largest, d.beyond);
            QCOMPARE(d.beyond, 0);
        }
    }

    // Boxes narrower than a few pixels drawn a point each must give the picture of their
    // faces: the samples each face covers, in its light, in front of and behind each other.
    // Where a box is narrower than a pixel, which of the pixel's samples it holds turns on
    // where the driver snaps the faces' corners (to 1/256 pixel on Mesa), which the points do
    // not copy; such pictures are compared in blocks of 4 x 4 pixels, in which that noise
    // evens out and any wrong colour, face or order still shows.
    void smallBoxesAsPointsLookAsTheirFaces_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("block");
        const QString touching =
            "set maxobjects 200000\n400 * { x 1 hue 0.5 } 400 * { y 1 b 0.999 } box\n";
        // Apart: the side faces show between the boxes.
        const QString apart =
            "set maxobjects 200000\n400 * { x 1.5 hue 0.5 } 400 * { y 1.5 b 0.999 } box\n";
        // Boxes of several sizes, turned every way, in front of and behind each other.
        const QString turned = "set maxobjects 100000\n"
                               "40 * { x 1.3 rz 7 hue 2 } 40 * { y 1.1 rx 11 s 0.99 } "
                               "40 * { z 1.2 ry 13 } small\nrule small { { s 0.08 } box }\n";
        // Mirrored and sheared boxes.
        const QString odd = "set maxobjects 100000\n"
                            "200 * { x 1 s -1 1 1 hue 1 } 200 * { y 1 matrix 1 0.3 0 0 1 0 "
                            "0 0 1 } box\n";
        // Several boxes to a pixel: most hold no sample and are left out.
        const QString dense =
            "set maxobjects 300000\n1200 * { x 1 hue 0.3 } 250 * { y 1 b 0.998 } box\n";
        QTest::newRow("touching, no samples") << touching << 0 << 1;
        QTest::newRow("dense, no samples") << dense << 0 << 4;
        QTest::newRow("dense, 4 samples") << dense << 4 << 4;
        QTest::newRow("touching, 4 samples") << touching << 4 << 4;
        QTest::newRow("apart, 4 samples") << apart << 4 << 4;
        QTest::newRow("turned, 4 samples") << turned << 4 << 4;
        QTest::newRow("mirrored and sheared, no samples") << odd << 0 << 1;
        QTest::newRow("mirrored and sheared, 4 samples") << odd << 4 << 1;
    }

    void smallBoxesAsPointsLookAsTheirFaces() {
        QFETCH(QString, script);
        QFETCH(int, samples);
        QFETCH(int, block);
        const Scene scene = built(script);
        QImage faces = drawnWith(scene, samples, 0);
        QImage points = drawnWith(scene, samples, SceneDrawer::defaultPointPixels);
        QVERIFY(!faces.isNull() && !points.isNull());
        // Most boxes were drawn as points (the nearest ones may look too large).
        QVERIFY(pointsDrawn > scene.boxes().size() / 2);
        if (qEnvironmentVariableIsSet("TESSERIN_SAVE_FRAMES")) {
            faces.save(QString("/tmp/faces-%1.png").arg(QTest::currentDataTag()));
            points.save(QString("/tmp/points-%1.png").arg(QTest::currentDataTag()));
        }
        if (block > 1) {
            faces = blocks(faces, block);
            points = blocks(points, block);
        }
        const Difference d = compare(faces, points, 8);
        qInfo("%zu of %zu boxes as points; largest difference %d, %d of %d pixels beyond",
              pointsDrawn, scene.boxes().size(), d.largest, d.beyond,
              int(faces.width() * faces.height()));
        QVERIFY(d.beyond <= faces.width() * faces.height() / 500);
    }

    // Neighbouring boxes drawn several to a point give the picture of a point a box: each
    // sample the nearest face of the point's boxes that covers it. Rows whose length is no
    // multiple of four leave boxes over at their ends, drawn a point each; turned boxes of
    // several sizes lie in front of each other within a point; where several boxes share a
    // pixel most cover no sample and are left out within their point.
    void neighboursSharingPointsLookAsAPointABox_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("boxesPerPoint");
        const QString touching =
            "set maxobjects 200000\n400 * { x 1 hue 0.5 } 400 * { y 1 b 0.999 } box\n";
        const QString oddRows =
            "set maxobjects 200000\n401 * { x 1.2 hue 0.5 } 399 * { y 1 b 0.999 } box\n";
        // Turned boxes, each overlapping the one built before it, in two layers.
        const QString turned = "set maxobjects 100000\n"
                               "300 * { x 0.3 hue 1 } 150 * { y 0.9 } 2 * { z 1.5 } small\n"
                               "rule small { { rz 20 rx 30 ry 10 s 0.4 } box }\n";
        const QString dense =
            "set maxobjects 300000\n1200 * { x 1 hue 0.3 } 250 * { y 1 b 0.998 } box\n";
        QTest::newRow("touching, no samples") << touching << 0 << 4;
        QTest::newRow("touching, 4 samples") << touching << 4 << 4;
        QTest::newRow("odd rows, 4 samples") << oddRows << 4 << 4;
        QTest::newRow("turned, 4 samples") << turned << 4 << 4;
        QTest::newRow("dense, 4 samples") << dense << 4 << 4;
        QTest::newRow("odd rows, two to a point") << oddRows << 4 << 2;
        QTest::newRow("turned, two to a point") << turned << 4 << 2;
        QTest::newRow("dense, two to a point") << dense << 4 << 2;
        // Three boxes in one place, the first built showing: columns of 903 records, so that
        // most runs start between two groups.
        const QString coincident = "set maxobjects 100000\n301 * { y 1 } 101 * { x 1 } t\n"
                                   "rule t { { color #f00 } box { color #0f0 } box "
                                   "{ color #00f } box }\n";
        QTest::newRow("coincident, no samples") << coincident << 0 << 4;
        QTest::newRow("coincident, 4 samples") << coincident << 4 << 4;
    }

    void neighboursSharingPointsLookAsAPointABox() {
        QFETCH(QString, script);
        QFETCH(int, samples);
        QFETCH(int, boxesPerPoint);
        const Scene scene = built(script);
        const double limit = SceneDrawer::defaultPointPixels;
        const QImage single = drawnWith(scene, samples, limit, std::nullopt, true, 1);
        QCOMPARE(pointsSent, pointsDrawn);
        const std::size_t boxesAsPoints = pointsDrawn;
        const QImage shared = drawnWith(scene, samples, limit, std::nullopt, true, boxesPerPoint);
        QVERIFY(!single.isNull() && !shared.isNull());
        QCOMPARE(pointsDrawn, boxesAsPoints);
        // Most points hold several boxes.
        QVERIFY(pointsSent < pointsDrawn * 2 / 3);
        if (qEnvironmentVariableIsSet("TESSERIN_SAVE_FRAMES")) {
            single.save(QString("/tmp/single-%1.png").arg(QTest::currentDataTag()));
            shared.save(QString("/tmp/shared-%1.png").arg(QTest::currentDataTag()));
        }
        // A point of several boxes gives each sample the face that a point a box would, the
        // first built where two tie: the same picture to the pixel.
        const Difference d = compare(single, shared, 0);
        qInfo("%zu boxes as %zu points; largest difference %d, %d of %d pixels beyond", pointsDrawn,
              pointsSent, d.largest, d.beyond, int(single.width() * single.height()));
        QCOMPARE(d.beyond, 0);
    }

    // Drawing boxes as points changes no GL state a later drawing relies on: a scene with
    // dots, lines and boxes drawn before and after them in the same context, by drawers of
    // their own, gives the same picture to the pixel.
    void pointsLeaveNoStateBehind() {
        const Scene galaxy = built("Examples/Abstract/Galaxy.vn");
        const Scene lattice =
            built("set maxobjects 200000\n400 * { x 1 hue 0.5 } 400 * { y 1 b 0.999 } box\n");
        for (int samples : {0, 4}) {
            const QImage before = drawnWith(galaxy, samples, SceneDrawer::defaultPointPixels);
            drawnWith(lattice, samples, SceneDrawer::defaultPointPixels);
            const QImage after = drawnWith(galaxy, samples, SceneDrawer::defaultPointPixels);
            QVERIFY(!before.isNull());
            QCOMPARE(compare(before, after, 0).beyond, 0);
        }
    }

    // Leaving out the chunks hidden behind nearer ones changes no pixel: a lattice with gaps
    // between its boxes, seen from outside (most of it hidden), and from inside (chunks
    // around and behind the eye, which cannot be tested), drawn face by face and as points.
    void hiddenChunksChangeNoPixel_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("hides");
        // Blocks of 16 x 16 x 16 boxes, a chunk each, in a lattice of 4 x 4 x 4 blocks.
        const QString block = "rule block { 16 * { x 1.4 hue 1 } 16 * { y 1.4 } "
                              "16 * { z 1.4 b 0.99 } box }\n";
        const QString lattice = "set maxobjects 300000\n"
                                "4 * { x 22.4 } 4 * { y 22.4 } 4 * { z 22.4 } block\n" +
                                block;

        QTest::newRow("outside, no samples") << lattice << 0 << 1.0 << true;
        QTest::newRow("outside, 4 samples") << lattice << 4 << 1.0 << true;
        // Farther: boxes narrow enough to be drawn as points.
        QTest::newRow("as points, outside, 4 samples") << lattice << 4 << 0.5 << true;
        QTest::newRow("inside, no samples") << lattice << 0 << 8.0 << false;
        QTest::newRow("inside, 4 samples") << lattice << 4 << 8.0 << false;
    }

    void hiddenChunksChangeNoPixel() {
        QFETCH(QString, script);
        QFETCH(int, samples);
        QFETCH(double, zoom);
        QFETCH(bool, hides);
        const Scene scene = built(script);
        Camera camera = cameraFor(scene);
        camera.scale *= zoom;
        const double points = SceneDrawer::defaultPointPixels;
        const QImage all = drawnWith(scene, samples, points, camera, false);
        QCOMPARE(boxesHidden, std::size_t(0));
        const QImage culled = drawnWith(scene, samples, points, camera, true);
        QVERIFY(!all.isNull() && !culled.isNull());
        qInfo("%zu of %zu boxes left out as hidden, %zu as points", boxesHidden,
              scene.boxes().size(), pointsDrawn);
        if (hides)
            QVERIFY(boxesHidden > scene.boxes().size() / 4);
        QCOMPARE(compare(all, culled, 0).beyond, 0);
    }

    // Small boxes across the edges of the view show there as they do face by face: no pixel
    // of the outermost rows and columns that the faces cover is left empty by the points.
    void pointsReachTheEdgesOfTheView() {
        const Scene scene =
            built("set maxobjects 200000\n400 * { x 1 hue 0.5 } 400 * { y 1 b 0.999 } box\n");
        Camera camera = cameraFor(scene);
        camera.scale *= 1.2; // boxes still small enough for points, the lattice past the view
        const double points = SceneDrawer::defaultPointPixels;
        const QImage faces = drawnWith(scene, 4, 0, camera);
        const QImage asPoints = drawnWith(scene, 4, points, camera);
        QVERIFY(pointsDrawn > 0);
        QVERIFY(!faces.isNull() && !asPoints.isNull());
        int empty = 0, covered = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x > 1 && x < width - 2 && y > 1 && y < height - 2)
                    continue;
                if ((faces.pixel(x, y) & 0xffffff) == 0)
                    continue;
                ++covered;
                if ((asPoints.pixel(x, y) & 0xffffff) == 0)
                    ++empty;
            }
        QVERIFY(covered > 0);
        QCOMPARE(empty, 0);
    }

    // Chunks that lie side by side are drawn without a query: nothing drawn before can hide
    // the middle of a layer's next band. Chunks behind others are still tested and left out.
    void chunksSideBySideNeedNoQuery() {
        const Scene layer = built("set maxobjects 300000\n500 * { x 1 } 500 * { y 1 } box\n");
        Camera front;
        front.setViewport(width, height);
        front.fitToBounds(layer.bounds());
        const double points = SceneDrawer::defaultPointPixels;
        const QImage all = drawnWith(layer, 4, points, front, false);
        const QImage culled = drawnWith(layer, 4, points, front, true);
        QCOMPARE(chunksQueried, std::size_t(0));
        QCOMPARE(compare(all, culled, 0).beyond, 0);

        const Scene blocks =
            built("set maxobjects 300000\n"
                  "4 * { x 22.4 } 4 * { y 22.4 } 4 * { z 22.4 } block\n"
                  "rule block { 16 * { x 1.4 } 16 * { y 1.4 } 16 * { z 1.4 } box }\n");
        drawnWith(blocks, 0, points, cameraFor(blocks), true);
        QVERIFY(chunksQueried > 0);
        QVERIFY(boxesHidden > 0);
    }

    // A mirroring scale turns a box's edges left-handed; it must light as the same volume
    // placed without one, in the reference and in both drawing methods.
    void mirroredBoxLightsAsItsTwin_data() {
        QTest::addColumn<QString>("mirrored");
        QTest::addColumn<QString>("twin");
        QTest::newRow("x mirrored") << "{ s -1 1 1 } box"
                                    << "{ x -1 } box";
        QTest::newRow("y mirrored") << "{ s 1 -1 1 } box"
                                    << "{ y -1 } box";
        QTest::newRow("all three mirrored") << "{ s -1 -1 -1 } box"
                                            << "{ x -1 y -1 z -1 } box";
        QTest::newRow("translucent, x mirrored") << "{ s -1 1 1 a 0.7 } box"
                                                 << "{ x -1 a 0.7 } box";
    }

    void mirroredBoxLightsAsItsTwin() {
        QFETCH(QString, mirrored);
        QFETCH(QString, twin);
        auto frames = [&](const QString& text) {
            Scene scene;
            Tesserin::Engine::SceneRecorder recorder(&scene);
            buildScript(recorder, text);
            const Camera camera = cameraFor(scene);
            const Rgba background = {0, 0, 0, 1};
            QList<QImage> images;
            referenceFrame(scene, camera, background);
            images << grab();
            for (bool instancing : {true, false}) {
                SceneDrawer drawer;
                drawer.initialize(instancing);
                drawer.draw(scene, camera, background);
                images << grab();
                drawer.release();
            }
            return images;
        };
        const QList<QImage> expected = frames(twin), actual = frames(mirrored);
        QCOMPARE(actual.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Difference d = compare(expected[i], actual[i], 8);
            qInfo("drawing %d: largest difference %d, %d pixels beyond", i, d.largest, d.beyond);
            QVERIFY(d.beyond <= width * height / 500);
        }
    }
};

int main(int argc, char** argv) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    TestSceneDrawing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scenedrawing.moc"
