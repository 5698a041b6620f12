#include "EngineWidget.h"

#include "base/logging/Logging.h"

#include <QElapsedTimer>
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

namespace Tesserin::Gui {

using Base::Math::Float3;

bool EngineWidget::firstTick = true;
int EngineWidget::frameCounter = 0;

namespace {

bool usable(const Float3& v) {
    return v.isFinite() && v != Float3();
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
        view->glReady = false;
        if (!context() || !context()->isValid())
            return;
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, view, &EngineWidget::releaseGL,
                Qt::UniqueConnection);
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
    backgroundColor = initialBackgroundColor();
}

EngineWidget::~EngineWidget() {
    releaseGL();
    // Its context goes with it, and that tells the view, which must still be whole then.
    delete surface;
    surface = nullptr;
}

void EngineWidget::releaseGL() {
    if (!glReady || !surface)
        return;
    surface->makeCurrent();
    drawer.release();
    surface->doneCurrent();
    glReady = false;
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

void EngineWidget::showScene(std::shared_ptr<Tesserin::Scene::Scene> scene) {
    shown = scene ? std::move(scene) : std::make_shared<Tesserin::Scene::Scene>();
    drawer.invalidate();
    ++sceneGeneration;
}

void EngineWidget::clearWorld() {
    shown->clear();
    drawer.invalidate();
    ++sceneGeneration;
}

void EngineWidget::uploadScene() {
    if (!glReady || !surface)
        return;
    surface->makeCurrent();
    drawer.upload(*shown);
    surface->doneCurrent();
}

EngineWidget::FrameKey EngineWidget::currentFrame() const {
    return {camera, backgroundColor.rgba(), sceneGeneration, shown->count()};
}

bool EngineWidget::previewWanted() const {
    if (currentKeyboardModifiers() == Qt::AltModifier)
        return true;
    return fastWhileMoving && dragging && fullFrameMs > slowFrameMs;
}

void EngineWidget::fitView() {
    if (shown->isEmpty())
        return;
    camera.fitToBounds(shown->bounds());
    requestRedraw();
}

void EngineWidget::resetView() {
    camera.resetView();
    requestRedraw();
}

void EngineWidget::setBackgroundColor(double r, double g, double b) {
    backgroundColor = Tesserin::Scene::backgroundColour(r, g, b);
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
    if (pendingRedraws == 0)
        return;
    // A request that would paint the picture already on screen is served without painting.
    if (!previewWanted() && lastFullFrame && *lastFullFrame == currentFrame()) {
        pendingRedraws = 0;
        return;
    }
    surface->update();
}

void EngineWidget::noteMissingGL() {
    // Warned once the view is on screen, so the window's log pane is there to show it. A view
    // with a surface still waits for Qt to make its context on the first show.
    if ((surface && !glRefused) || glWarned || !isVisible())
        return;
    glWarned = true;
    Base::Logging::logWarning(
        QStringLiteral("No OpenGL context could be created: the 3D view stays empty."));
}

void EngineWidget::initializeGL() {
    // A context that is not desktop OpenGL with the fixed-function pipeline gets no GL call
    // beyond the check: the view stays empty, as without OpenGL.
    glReady = drawer.initialize();
    glRefused = !glReady;
    if (!glReady)
        return;
    requestRedraw();
    if (!methodLogged) {
        methodLogged = true;
        Base::Logging::logDebug(drawer.method() == Gl::SceneDrawer::Method::Instanced
                                    ? QStringLiteral("3D view: drawing with OpenGL 3.3 shaders.")
                                    : QStringLiteral("3D view: drawing with plain vertex buffers "
                                                     "(no OpenGL 3.3)."));
    }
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
    const Tesserin::Scene::Rgba background = {
        float(backgroundColor.redF()), float(backgroundColor.greenF()),
        float(backgroundColor.blueF()), float(backgroundColor.alphaF())};
    if (!previewWanted()) {
        QElapsedTimer clock;
        clock.start();
        drawer.draw(*shown, camera, background);
        // Waiting for the GL here costs nothing extra (the frame is shown next anyway) and
        // gives the time the frame really took.
        glFinish();
        fullFrameMs = double(clock.nsecsElapsed()) / 1e6;
        lastFullFrame = currentFrame();
        return;
    }
    lastFullFrame.reset();
    // At most about 5000 wire boxes per frame, a different subset on each frame.
    const int step = qMax(1, int(shown->count() / 5000));
    if (frameCounter >= step)
        frameCounter = 0;
    drawer.drawPreview(*shown, camera, background, std::size_t(frameCounter), std::size_t(step));
    // While Alt is held the preview keeps going, a different subset each frame; a drag
    // repaints as the mouse moves.
    if (currentKeyboardModifiers() == Qt::AltModifier)
        requestRedraw();
}

Qt::KeyboardModifiers EngineWidget::currentKeyboardModifiers() const {
    return QGuiApplication::queryKeyboardModifiers();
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
        dragging = true;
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
        dragging = true;
        requestRedraw();
    } else {
        if (b == Qt::LeftButton) {
            rotateWorldXY(dx, dy);
            dragging = true;
            requestRedraw();
        } else if (b == Qt::NoButton && dragging) {
            // The release went elsewhere: the drag is over all the same.
            dragging = false;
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
    if (dragging && e->buttons() == Qt::NoButton) {
        // The drag is over: the full picture again.
        dragging = false;
        requestRedraw();
    }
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

} // namespace Tesserin::Gui
