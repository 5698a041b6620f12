#pragma once
// EngineWidget: the interactive 3D view. Holds the scene of the last build, draws it through a
// Gl::SceneDrawer under a camera (translation, uniform scale, rotation, pivot) that the mouse
// moves, repaints only when asked and only when the picture would change (polled by a 10 ms
// timer), and shows the unlit preview (wire boxes, or a point per primitive in a large
// scene) while Alt is held, or while the mouse drags a scene too large to redraw at once. How the
// mouse moves the camera is OrbitControl's; when to repaint, the view's own RedrawSchedule's. The
// GL drawing happens in a child QOpenGLWidget that exists only where an OpenGL context can be made:
// Qt 6.4 crashes any window holding a QOpenGLWidget when there is none. Without one the view stays
// blank, logs one warning, never calls GL, and everything else keeps working.

#include "RedrawSchedule.h"

#include "base/math/Float4x4.h"
#include "gl/SceneDrawer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QMenu;
class QOpenGLWidget;

namespace Tesserin::Gui {

using Base::Math::Float4x4;

class EngineWidget : public QWidget {
    Q_OBJECT

public:
    explicit EngineWidget(QWidget* parent);
    ~EngineWidget() override;

    // The compatibility-profile default format that glBegin/glEnd, lights and materials need.
    // Must be called before the application object is created.
    static void setDefaultSurfaceFormat();
    // Whether this machine can make an OpenGL context; tried once, the answer is kept.
    static bool openGLAvailable();
    // The multisampling samples a pixel the view draws with: the setting samplesKey of the
    // window's settings, else the pictures' default, so that the two agree. Read when a view
    // is made.
    static int samplesSetting();
    static constexpr const char* samplesKey = "view/samples";

    // Shows `scene`, which its owner (a script tab) shares with the view while it is shown;
    // null shows an empty scene of the view's own. Asks for no redraw.
    void showScene(std::shared_ptr<Tesserin::Scene::Scene> scene);
    // Empties the scene shown. Asks for no redraw.
    void clearWorld();
    // The scene shown, which a build fills; the view draws what it holds.
    Tesserin::Scene::Scene& scene() { return *shown; }
    const Tesserin::Scene::Scene& scene() const { return *shown; }
    // The number of primitives in the scene.
    int objectCount() const { return int(shown->count()); }

    // A repaint is owed from now on; the timer serves it, unless the picture it would paint is
    // the one already on screen.
    void requestRedraw() { redraws.request(); }
    // Sends the scene to the GL now rather than at the next paint; a build calls it at its end.
    void uploadScene();
    // Start camera again; field of view, clipping and background stay.
    void resetView();
    // Frames the whole scene without turning it, and asks for a redraw. Does nothing for an
    // empty scene.
    void fitView();
    // Channels 0..1, truncated to 8 bits. Asks for no redraw.
    void setBackgroundColor(double r, double g, double b);
    void setBackgroundColor(const QColor& colour) { viewBackground = colour; }
    // The dark grey the view shows before anything is built.
    static QColor initialBackgroundColor() { return QColor(30, 30, 30); }
    QColor backgroundColor() const { return viewBackground; }
    // While on (the default), dragging a scene whose last full frame took longer than
    // slowFrameMs draws the fast preview, and the full picture once the drag ends.
    void setFastDrawingWhileMoving(bool on) { fastWhileMoving = on; }
    bool fastDrawingWhileMoving() const { return fastWhileMoving; }
    void setSlowFrameMs(double ms) { slowFrameMs = ms; }
    // How long the last full frame took to draw, in milliseconds.
    double lastFullFrameMs() const { return fullFrameMs; }
    // Whether full frames leave out chunks of boxes hidden behind nearer ones (the default);
    // the picture is the same either way. How many boxes the last frame left out.
    void setHiddenChunksCulled(bool cull) { drawer.setHiddenChunksCulled(cull); }
    std::size_t boxesLeftHidden() const { return drawer.boxesLeftHidden(); }
    // Up to how many boxes a point of small boxes holds (4 by default; 1: a point a box);
    // how many boxes the last frame drew as points, and as how many points.
    void setMostBoxesPerPoint(int boxes) { drawer.setMostBoxesPerPoint(boxes); }
    std::size_t boxesDrawnAsPoints() const { return drawer.boxesDrawnAsPoints(); }
    std::size_t boxPointsSent() const { return drawer.boxPointsSent(); }
    // The drawing method the drawer chose; meaningful once hasGL().
    Gl::SceneDrawer::Method drawingMethod() const { return drawer.method(); }
    // The menu a plain right click opens; not owned.
    void setContextMenu(QMenu* m) { menu = m; }
    QMenu* contextMenu() const { return menu; }

    // Camera. The setters only store; they ask for no redraw.
    const Tesserin::Scene::Camera& camera() const { return viewCamera; }
    void setCamera(const Tesserin::Scene::Camera& c) { viewCamera = c; }
    Base::Math::Float3 translation() const { return viewCamera.translation; }
    void setTranslation(const Base::Math::Float3& t) { viewCamera.translation = t; }
    double scale() const { return viewCamera.scale; }
    void setScale(double s) { viewCamera.scale = s; }
    Float4x4 rotation() const { return viewCamera.rotation; }
    void setRotation(const Float4x4& r) { viewCamera.rotation = r; }
    Base::Math::Float3 pivot() const { return viewCamera.pivot; }
    void setPivot(const Base::Math::Float3& p) { viewCamera.pivot = p; }

    // True after a pan or a two-button drag: the next right-button release opens no menu.
    bool isContextMenuSuppressed() const { return contextMenuSuppressed; }
    int pendingRedraws() const { return redraws.pendingRedraws(); }
    // What the view shows: its camera, background and scene; a change in any makes a new
    // picture.
    RedrawSchedule::Frame shownFrame() const { return currentFrame(); }
    // Whether a mouse drag is moving the camera right now.
    bool isDragging() const { return dragging; }
    // Whether the picture on screen is the fast preview.
    bool showsPreview() const { return redraws.showsPreview(); }
    // Whether a GL context has been made and initialised; false means the view draws nothing.
    bool hasGL() const { return glReady; }
    // The child that draws, or null where there is no OpenGL.
    QOpenGLWidget* glSurface() const;

    // Renders the scene and returns the frame; a null image without OpenGL.
    QImage grabFramebuffer();

protected:
    void timerEvent(QTimerEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Called by the GL child with its context current.
    virtual void initializeGL();
    virtual void resizeGL(int w, int h);
    virtual void paintGL();

    // Opens the context menu (QMenu::exec). Virtual so tests can see the request.
    virtual void openContextMenu(const QPoint& globalPos);
    // The modifiers that choose the fast preview: those held right now, asked of the window
    // system (the application's last known ones lag behind a release).
    virtual Qt::KeyboardModifiers currentKeyboardModifiers() const;

private:
    class Surface;

    void updatePerspective();
    void noteMissingGL();
    void releaseGL();
    bool previewWanted() const;

    RedrawSchedule::Frame currentFrame() const;

    RedrawSchedule redraws;
    // The pointer's last position; (0, 0) is taken for none yet.
    QPoint oldPos{0, 0};
    QColor viewBackground;
    // Translation, scale, rotation, pivot and the projection; the mouse handlers unproject
    // through it without a GL context.
    Tesserin::Scene::Camera viewCamera;
    std::shared_ptr<Tesserin::Scene::Scene> shown = std::make_shared<Tesserin::Scene::Scene>();
    QMenu* menu = nullptr;
    bool contextMenuSuppressed = false;
    // A mouse drag is moving the camera.
    bool dragging = false;
    bool fastWhileMoving = true;
    double fullFrameMs = 0.0;
    double slowFrameMs = 100.0;
    // Bumped whenever the scene is emptied, so a rebuild of the same size still repaints.
    std::uint64_t sceneGeneration = 0;

    Surface* surface = nullptr;
    Gl::SceneDrawer drawer;
    bool glReady = false;
    // The surface made a context the drawer cannot use (OpenGL ES, a core profile).
    bool glRefused = false;
    bool glWarned = false;
    // The drawing method is logged once, when the context first comes up.
    bool methodLogged = false;
    int askedSamples = 0;
};

} // namespace Tesserin::Gui
