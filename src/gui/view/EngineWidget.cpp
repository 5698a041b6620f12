#include "EngineWidget.h"

#include "base/logging/Logging.h"
#include "gui/settings/ProgramSettings.h"
#include "scene/OrbitControl.h"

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

#include <algorithm>
#include <cmath>

namespace Tesserin::Gui {

using Tesserin::Scene::OrbitControl;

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

EngineWidget::EngineWidget(QWidget* parent) : QWidget(parent), askedSamples(samplesSetting()) {
    if (openGLAvailable()) {
        surface = new Surface(this);
        QSurfaceFormat format = surface->format();
        format.setSamples(askedSamples);
        surface->setFormat(format);
    }
    updatePerspective();
    startTimer(10);
    setMouseTracking(true);
    viewBackground = initialBackgroundColor();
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

int EngineWidget::samplesSetting() {
    constexpr int most = 64;
    bool read = false;
    const int samples = programSettings().value(samplesKey).toInt(&read);
    return read ? std::clamp(samples, 0, most) : Gl::SceneDrawer::defaultSamples;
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
    ++sceneGeneration;
}

void EngineWidget::clearWorld() {
    shown->clear();
    ++sceneGeneration;
}

void EngineWidget::uploadScene() {
    if (!glReady || !surface)
        return;
    surface->makeCurrent();
    drawer.upload(*shown);
    surface->doneCurrent();
}

RedrawSchedule::Frame EngineWidget::currentFrame() const {
    return {viewCamera, viewBackground.rgba(), sceneGeneration, shown->count()};
}

bool EngineWidget::previewWanted() const {
    if (currentKeyboardModifiers() == Qt::AltModifier)
        return true;
    return fastWhileMoving && dragging && fullFrameMs > slowFrameMs;
}

void EngineWidget::fitView() {
    if (shown->isEmpty())
        return;
    viewCamera.fitToBounds(shown->bounds());
    requestRedraw();
}

void EngineWidget::resetView() {
    viewCamera.resetView();
    requestRedraw();
}

void EngineWidget::setBackgroundColor(double r, double g, double b) {
    viewBackground = Tesserin::Scene::backgroundColour(r, g, b);
}

void EngineWidget::updatePerspective() {
    viewCamera.setViewport(width(), height(), devicePixelRatioF());
}

void EngineWidget::timerEvent(QTimerEvent* e) {
    Q_UNUSED(e);
    if (redraws.takeFirstTick()) {
        updatePerspective();
        requestRedraw();
    }
    if (!glReady) {
        noteMissingGL();
        return;
    }
    // A request that would paint the picture already on screen is served without painting.
    if (redraws.due(currentFrame(), previewWanted()))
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
        const int most = Gl::SceneDrawer::mostSamples();
        if (askedSamples > most)
            Base::Logging::logWarning(
                QStringLiteral("3D view: this OpenGL draws at most %1 samples a pixel, not the "
                               "%2 asked for.")
                    .arg(most)
                    .arg(askedSamples));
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
    redraws.paintStarted();
    const Tesserin::Scene::Rgba background = {
        float(viewBackground.redF()), float(viewBackground.greenF()), float(viewBackground.blueF()),
        float(viewBackground.alphaF())};
    // Decided once: the schedule compares what this paint drew with what is wanted at the
    // next tick, so a key pressed or released while it paints still shows.
    const bool preview = previewWanted();
    if (!preview) {
        QElapsedTimer clock;
        clock.start();
        drawer.draw(*shown, viewCamera, background);
        // Waiting for the GL here costs nothing extra (the frame is shown next anyway) and
        // gives the time the frame really took.
        glFinish();
        fullFrameMs = double(clock.nsecsElapsed()) / 1e6;
        redraws.fullFramePainted(currentFrame());
        return;
    }
    // Every primitive, cheaply: painted again only when something changes.
    redraws.previewPainted();
    drawer.drawPreview(*shown, viewCamera, background);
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
        OrbitControl::zoomAndRoll(viewCamera, dx, dy, pos.x(), pos.y());
        dragging = true;
        requestRedraw();
        if (bothButtons)
            contextMenuSuppressed = true;
    } else if (b == Qt::RightButton ||
               (b == Qt::LeftButton && (m == Qt::ControlModifier || m == Qt::MetaModifier))) {
        if (dx == 0.0 && dy == 0.0)
            return;
        contextMenuSuppressed = true;
        OrbitControl::pan(viewCamera, dx, dy);
        dragging = true;
        requestRedraw();
    } else {
        if (b == Qt::LeftButton) {
            OrbitControl::turn(viewCamera, dx, dy, pos.x(), pos.y());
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

void EngineWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    // Qt turns the wheel into a horizontal one while Alt is held; either counts.
    int delta = e->angleDelta().y();
    if (delta == 0)
        delta = e->angleDelta().x();
    // Without the redraw the zoom would stay invisible until some other change repainted.
    if (OrbitControl::wheel(viewCamera, delta))
        requestRedraw();
}

void EngineWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (dragging && e->buttons() == Qt::NoButton) {
        // The drag is over: the full picture again.
        dragging = false;
        requestRedraw();
    }
    if (e->button() == Qt::RightButton && !contextMenuSuppressed && menu)
        openContextMenu(e->globalPosition().toPoint());
}

void EngineWidget::contextMenuEvent(QContextMenuEvent* e) {
    // The menu opens on the right-button release instead, unless that press panned.
    Q_UNUSED(e);
}

void EngineWidget::openContextMenu(const QPoint& globalPos) {
    menu->exec(globalPos);
}

} // namespace Tesserin::Gui
