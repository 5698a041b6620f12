#include "EngineWidget.h"

#include "SceneObjects.h"

#include "core/logging/Logging.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTimerEvent>
#include <QWheelEvent>

#include <GL/gl.h>

#include <cmath>

namespace QuorvaneCore::GLEngine {

using Math::Float3;

bool EngineWidget::firstTick = true;
int EngineWidget::frameCounter = 0;

namespace {

bool usable(const Float3& v) {
    return v.isFinite() && v != Float3();
}

// An 8-bit channel from 0..1, truncated toward zero; out-of-range and NaN values clamp.
int channel(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    return int(v * 255.0);
}

void wireBox(const Float3& d) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(0, 0, 0);
    glVertex3f(d.x, 0, 0);
    glVertex3f(d.x, d.y, 0);
    glVertex3f(0, d.y, 0);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3f(0, 0, d.z);
    glVertex3f(d.x, 0, d.z);
    glVertex3f(d.x, d.y, d.z);
    glVertex3f(0, d.y, d.z);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(0, 0, d.z);
    glVertex3f(0, 0, 0);
    glVertex3f(d.x, 0, 0);
    glVertex3f(d.x, 0, d.z);
    glVertex3f(d.x, d.y, 0);
    glVertex3f(d.x, d.y, d.z);
    glVertex3f(0, d.y, 0);
    glVertex3f(0, d.y, d.z);
    glEnd();
}

} // namespace

// The drawing child: it only hands its GL callbacks to the view and lets every mouse event
// through to it.
class EngineWidget::Surface : public QOpenGLWidget {
public:
    explicit Surface(EngineWidget* view) : QOpenGLWidget(view), view(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void initializeGL() override {
        view->glReady = context() && context()->isValid();
        if (view->glReady)
            view->initializeGL();
    }
    void resizeGL(int w, int h) override {
        if (view->glReady)
            view->resizeGL(w, h);
    }
    void paintGL() override {
        if (view->glReady)
            view->paintGL();
    }

private:
    EngineWidget* view;
};

EngineWidget::EngineWidget(QWidget* parent) : QWidget(parent) {
    if (openGLAvailable())
        surface = new Surface(this);
    updatePerspective();
    startTimer(10);
    setMouseTracking(true);
    backgroundColor = QColor(30, 30, 30);
}

EngineWidget::~EngineWidget() {
    clearWorld();
}

bool EngineWidget::openGLAvailable() {
    static const bool available = [] {
        // These platforms may make a context (through the X display) but cannot composite
        // a GL widget into a window: Qt crashes when it flushes one.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface probe;
        probe.setFormat(context.format());
        probe.create();
        if (!probe.isValid() || !context.makeCurrent(&probe))
            return false;
        // The view draws into a framebuffer object; some platforms (Qt's offscreen one on
        // an X display) make a context but no framebuffer, and then crash when compositing.
        bool framebufferWorks = QOpenGLFramebufferObject::hasOpenGLFramebufferObjects();
        if (framebufferWorks) {
            QOpenGLFramebufferObject framebuffer(4, 4);
            framebufferWorks = framebuffer.isValid();
        }
        context.doneCurrent();
        return framebufferWorks;
    }();
    return available;
}

QOpenGLWidget* EngineWidget::glSurface() const {
    return surface;
}

QImage EngineWidget::grabFramebuffer() {
    if (!surface)
        return QImage();
    QImage image = surface->grabFramebuffer();
    return glReady ? image : QImage();
}

void EngineWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (surface)
        surface->setGeometry(rect()); // the surface's resizeGL updates the perspective
    else
        updatePerspective();
}

void EngineWidget::setDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

void EngineWidget::clearWorld() {
    for (Object3D* o : std::as_const(objects))
        delete o;
    objects.clear();
    builtScene.clear();
    mirrored = MirrorCursor();
}

void EngineWidget::addObjectsFromScene() {
    // Resumes where the last call stopped, so calling it after every primitive stays cheap.
    const std::vector<Tesserin::Scene::Run>& runs = builtScene.runs();
    for (; mirrored.run < runs.size(); ++mirrored.run, mirrored.inRun = 0) {
        const Tesserin::Scene::Run& run = runs[mirrored.run];
        std::size_t& next = mirrored.nextIndex[int(run.kind)];
        for (; mirrored.inRun < run.count; ++mirrored.inRun)
            objects.append(makeObject(builtScene, run.kind, next++));
        if (mirrored.run + 1 == runs.size())
            break; // the last run may still grow
    }
}

void EngineWidget::fitView() {
    if (builtScene.isEmpty())
        return;
    camera.fitToBounds(builtScene.bounds());
    requestRedraw();
}

void EngineWidget::addObject(Object3D* object) {
    objects.append(object);
}

void EngineWidget::resetView() {
    camera.resetView();
    requestRedraw();
}

void EngineWidget::setBackgroundColor(double r, double g, double b) {
    backgroundColor = QColor(channel(r), channel(g), channel(b));
}

void EngineWidget::updatePerspective() {
    camera.setViewport(width(), height(), devicePixelRatioF());
}

void EngineWidget::timerEvent(QTimerEvent* e) {
    Q_UNUSED(e);
    if (firstTick) {
        firstTick = false;
        updatePerspective();
        requestRedraw();
    }
    if (!glReady) {
        noteMissingGL();
        return;
    }
    if (pendingRedraws != 0)
        surface->update();
}

void EngineWidget::noteMissingGL() {
    // Warned once the view is on screen, so the window's log pane is there to show it. A view
    // with a surface still waits for Qt to make its context on the first show.
    if (surface || glWarned || !isVisible())
        return;
    glWarned = true;
    Logging::logWarning(
        QStringLiteral("No OpenGL context could be created: the 3D view stays empty."));
}

void EngineWidget::initializeGL() {
    requestRedraw();

    static const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    static const GLfloat diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    static const GLfloat position[4] = {-55.0f, -25.0f, 20.0f, 1.0f};
    static const GLfloat material[4] = {0.0f, 0.8f, 0.2f, 1.0f};
    // The light is placed under an identity modelview, so it stays fixed to the viewer.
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
}

void EngineWidget::resizeGL(int w, int h) {
    Q_UNUSED(w);
    Q_UNUSED(h);
    requestRedraw();
    updatePerspective();
}

void EngineWidget::paintGL() {
    if (!glReady)
        return;
    ++frameCounter;
    if (pendingRedraws > 0)
        --pendingRedraws;
    glClearColor(GLfloat(backgroundColor.redF()), GLfloat(backgroundColor.greenF()),
                 GLfloat(backgroundColor.blueF()), GLfloat(backgroundColor.alphaF()));
    const std::array<int, 4> viewport = camera.deviceViewport();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(camera.projection().data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(camera.modelView().data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (currentKeyboardModifiers() != Qt::AltModifier) {
        for (const Object3D* o : std::as_const(objects))
            if (o)
                o->draw();
        return;
    }
    drawPreview();
}

void EngineWidget::drawPreview() {
    // At most about 5000 wire boxes per frame, a different subset on each frame.
    const int count = int(objects.size());
    const int step = qMax(1, count / 5000);
    if (frameCounter >= step)
        frameCounter = 0;
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    Float3 from, to;
    for (int i = frameCounter; i < count; i += step) {
        const Object3D* o = objects[i];
        if (!o)
            continue;
        const std::array<float, 4>& c = o->getColor();
        glColor3f(c[0], c[1], c[2]);
        o->getBounds(from, to);
        glPushMatrix();
        glTranslatef(from.x, from.y, from.z);
        wireBox(to - from);
        glPopMatrix();
    }
    glEnable(GL_LIGHTING);
    requestRedraw();
}

Qt::KeyboardModifiers EngineWidget::currentKeyboardModifiers() const {
    return QApplication::keyboardModifiers();
}

void EngineWidget::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pos = e->position().toPoint();
    if (oldPos == QPoint(0, 0)) {
        oldPos = pos;
        return;
    }
    const double dx = double(pos.x() - oldPos.x()) / qMax(1, width());
    const double dy = double(pos.y() - oldPos.y()) / qMax(1, height());
    oldPos = pos;

    const Qt::MouseButtons b = e->buttons();
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool bothButtons = b == (Qt::LeftButton | Qt::RightButton);
    if ((b == Qt::LeftButton && m == Qt::ShiftModifier) || bothButtons) {
        camera.scale = qMax(camera.scale + 4.0 * dy, minimumScale);
        rotateWorldZ(dx);
        requestRedraw();
        if (bothButtons)
            contextMenuSuppressed = true;
    } else if (b == Qt::RightButton ||
               (b == Qt::LeftButton && (m == Qt::ControlModifier || m == Qt::MetaModifier))) {
        if (dx == 0.0 && dy == 0.0)
            return;
        contextMenuSuppressed = true;
        camera.translation.x += float(translationSpeed * mouseSpeed * dx);
        camera.translation.y -= float(translationSpeed * mouseSpeed * dy);
        requestRedraw();
    } else {
        if (b == Qt::LeftButton) {
            rotateWorldXY(dx, dy);
            requestRedraw();
        }
        contextMenuSuppressed = false;
    }
}

void EngineWidget::rotateWorldXY(double dx, double dy) {
    // The screen's right and down directions, in world coordinates, at the pointer.
    Float3 p0, px, py;
    if (!camera.unproject(oldPos.x(), oldPos.y(), 1.0, p0) ||
        !camera.unproject(oldPos.x() + 10, oldPos.y(), 1.0, px) ||
        !camera.unproject(oldPos.x(), oldPos.y() + 10, 1.0, py))
        return;
    const Float3 xDir = (px - p0).normalized();
    const Float3 yDir = (py - p0).normalized();
    // A degenerate camera (scale 0) gives no directions; a zero axis would shrink the world.
    if (!usable(xDir) || !usable(yDir))
        return;
    camera.rotation = camera.rotation * Float4x4::rotation(yDir, float(-5.0 * dx)) *
                      Float4x4::rotation(xDir, float(5.0 * dy));
    requestRedraw();
}

void EngineWidget::rotateWorldZ(double dx) {
    // The line of sight through the pointer, towards the viewer.
    Float3 nearPoint, farPoint;
    if (!camera.unproject(oldPos.x(), oldPos.y(), 0.0, nearPoint) ||
        !camera.unproject(oldPos.x(), oldPos.y(), 1.0, farPoint))
        return;
    const Float3 axis = nearPoint - farPoint;
    if (!usable(axis))
        return;
    camera.rotation = camera.rotation * Float4x4::rotation(axis, float(5.0 * dx));
    requestRedraw();
}

void EngineWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (!(minimumScale < camera.scale))
        return;
    // Qt turns the wheel into a horizontal one while Alt is held; either counts.
    int delta = e->angleDelta().y();
    if (delta == 0)
        delta = e->angleDelta().x();
    camera.scale -= (delta / 8000.0) * mouseSpeed;
    // Without this the zoom would stay invisible until some other change repainted.
    requestRedraw();
}

void EngineWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && !contextMenuSuppressed && contextMenu)
        openContextMenu(e->globalPosition().toPoint());
}

void EngineWidget::contextMenuEvent(QContextMenuEvent* e) {
    // The menu opens on the right-button release instead, unless that press panned.
    Q_UNUSED(e);
}

void EngineWidget::openContextMenu(const QPoint& globalPos) {
    contextMenu->exec(globalPos);
}

} // namespace QuorvaneCore::GLEngine
