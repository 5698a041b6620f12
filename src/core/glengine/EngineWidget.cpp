#include "EngineWidget.h"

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
#include <GL/glu.h>

#include <cmath>

namespace QuorvaneCore::GLEngine {

using Math::Float3;

bool EngineWidget::firstTick = true;
int EngineWidget::frameCounter = 0;

namespace {

using Matrix = std::array<double, 16>;

// Column-major product a * b, as OpenGL composes matrices.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = sum;
        }
    return r;
}

Matrix translationMatrix(const Float3& t) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
}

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
}

void EngineWidget::addObject(Object3D* object) {
    objects.append(object);
}

void EngineWidget::resetView() {
    translation = Float3(0.0f, 0.0f, -20.0f);
    scale = 0.4;
    rotation = Float4x4::identity();
    pivot = Float3(0.0f, 0.0f, 0.0f);
    requestRedraw();
}

void EngineWidget::setBackgroundColor(double r, double g, double b) {
    backgroundColor = QColor(channel(r), channel(g), channel(b));
}

void EngineWidget::updatePerspective() {
    const int w = width();
    const int h = height();
    if (h == 0)
        return;
    // gluPerspective, with every argument in single precision as the GL call would take it.
    const double fovy = float(fieldOfView);
    const double aspect = float(double(w) / double(h));
    const double zNear = float(nearClipping);
    const double zFar = float(farClipping);
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    projection = {f / aspect,
                  0,
                  0,
                  0,
                  0,
                  f,
                  0,
                  0,
                  0,
                  0,
                  (zFar + zNear) / (zNear - zFar),
                  -1,
                  0,
                  0,
                  2.0 * zFar * zNear / (zNear - zFar),
                  0};
    const qreal ratio = devicePixelRatioF();
    viewport = {0, 0, int(std::lround(w * ratio)), int(std::lround(h * ratio))};
}

EngineWidget::Matrix EngineWidget::cameraMatrix() const {
    const float s = float(scale);
    const Matrix scaling{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
    Matrix turn;
    for (int i = 0; i < 16; ++i)
        turn[i] = rotation[i];
    return multiply(multiply(multiply(translationMatrix(translation), scaling), turn),
                    translationMatrix(-pivot));
}

bool EngineWidget::unproject(double x, double y, double depth, Float3& out) const {
    const qreal ratio = devicePixelRatioF();
    GLdouble ox = 0, oy = 0, oz = 0;
    const Matrix modelview = cameraMatrix();
    // gluUnProject is plain arithmetic: it needs no GL context.
    if (gluUnProject(x * ratio, viewport[3] - y * ratio, depth, modelview.data(), projection.data(),
                     viewport.data(), &ox, &oy, &oz) != GL_TRUE)
        return false;
    out = Float3(float(ox), float(oy), float(oz));
    return out.isFinite();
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
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    glMatrixMode(GL_MODELVIEW);
    const Matrix modelview = cameraMatrix();
    glLoadMatrixd(modelview.data());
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
        scale = qMax(scale + 4.0 * dy, minimumScale);
        rotateWorldZ(dx);
        requestRedraw();
        if (bothButtons)
            contextMenuSuppressed = true;
    } else if (b == Qt::RightButton ||
               (b == Qt::LeftButton && (m == Qt::ControlModifier || m == Qt::MetaModifier))) {
        if (dx == 0.0 && dy == 0.0)
            return;
        contextMenuSuppressed = true;
        translation.x += float(translationSpeed * mouseSpeed * dx);
        translation.y -= float(translationSpeed * mouseSpeed * dy);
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
    if (!unproject(oldPos.x(), oldPos.y(), 1.0, p0) ||
        !unproject(oldPos.x() + 10, oldPos.y(), 1.0, px) ||
        !unproject(oldPos.x(), oldPos.y() + 10, 1.0, py))
        return;
    const Float3 xDir = (px - p0).normalized();
    const Float3 yDir = (py - p0).normalized();
    // A degenerate camera (scale 0) gives no directions; a zero axis would shrink the world.
    if (!usable(xDir) || !usable(yDir))
        return;
    rotation = rotation * Float4x4::rotation(yDir, float(-5.0 * dx)) *
               Float4x4::rotation(xDir, float(5.0 * dy));
    requestRedraw();
}

void EngineWidget::rotateWorldZ(double dx) {
    // The line of sight through the pointer, towards the viewer.
    Float3 nearPoint, farPoint;
    if (!unproject(oldPos.x(), oldPos.y(), 0.0, nearPoint) ||
        !unproject(oldPos.x(), oldPos.y(), 1.0, farPoint))
        return;
    const Float3 axis = nearPoint - farPoint;
    if (!usable(axis))
        return;
    rotation = rotation * Float4x4::rotation(axis, float(5.0 * dx));
    requestRedraw();
}

void EngineWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (!(minimumScale < scale))
        return;
    // Qt turns the wheel into a horizontal one while Alt is held; either counts.
    int delta = e->angleDelta().y();
    if (delta == 0)
        delta = e->angleDelta().x();
    scale -= (delta / 8000.0) * mouseSpeed;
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
