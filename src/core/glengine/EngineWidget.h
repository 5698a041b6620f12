#pragma once
// EngineWidget: the interactive 3D view. Owns the scene objects of the last build, draws them
// under a camera (translation, uniform scale, rotation, pivot) that the mouse moves, repaints
// only when asked (polled by a 10 ms timer) and shows unlit wire boxes while Alt is held.
// The GL drawing happens in a child QOpenGLWidget that exists only where an OpenGL context can
// be made: Qt 6.4 crashes any window holding a QOpenGLWidget when there is none. Without one
// the view stays blank, logs one warning, never calls GL, and everything else keeps working.

#include "Object3D.h"
#include "core/math/Float4x4.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <array>

class QMenu;
class QOpenGLWidget;

namespace QuorvaneCore::GLEngine {

using Math::Float4x4;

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

    // Deletes every object and empties the scene. Asks for no redraw.
    void clearWorld();
    // The view owns `object` from now on. Asks for no redraw.
    void addObject(Object3D* object);
    // The scene a build fills; the view draws what it holds.
    Tesserin::Scene::Scene& scene() { return builtScene; }
    const Tesserin::Scene::Scene& scene() const { return builtScene; }
    // Makes the scene objects of the scene's primitives that have none yet, in build order.
    // Asks for no redraw.
    void addObjectsFromScene();
    int objectCount() const { return int(objects.size()); }
    const Object3D* objectAt(int index) const { return objects.value(index); }

    // Two repaints are owed from now on; the timer serves them.
    void requestRedraw() { pendingRedraws = requiredRedraws; }
    // Start camera again; field of view, clipping and background stay.
    void resetView();
    // Frames the whole scene without turning it, and asks for a redraw. Does nothing for an
    // empty scene.
    void fitView();
    // Channels 0..1, truncated to 8 bits. Asks for no redraw.
    void setBackgroundColor(double r, double g, double b);
    QColor getBackgroundColor() const { return backgroundColor; }
    // The menu a plain right click opens; not owned.
    void setContextMenu(QMenu* menu) { contextMenu = menu; }

    // Camera. The setters only store; they ask for no redraw.
    const Tesserin::Scene::Camera& getCamera() const { return camera; }
    void setCamera(const Tesserin::Scene::Camera& c) { camera = c; }
    Math::Float3 getTranslation() const { return camera.translation; }
    void setTranslation(const Math::Float3& t) { camera.translation = t; }
    double getScale() const { return camera.scale; }
    void setScale(double s) { camera.scale = s; }
    Float4x4 getRotation() const { return camera.rotation; }
    void setRotation(const Float4x4& r) { camera.rotation = r; }
    Math::Float3 getPivot() const { return camera.pivot; }
    void setPivot(const Math::Float3& p) { camera.pivot = p; }

    // True after a pan or a two-button drag: the next right-button release opens no menu.
    bool isContextMenuSuppressed() const { return contextMenuSuppressed; }
    int getPendingRedraws() const { return pendingRedraws; }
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
    // The modifiers that choose the fast preview; the application's current ones.
    virtual Qt::KeyboardModifiers currentKeyboardModifiers() const;

private:
    class Surface;

    void updatePerspective();
    void rotateWorldXY(double dx, double dy);
    void rotateWorldZ(double dx);
    void drawPreview();
    void noteMissingGL();

    int pendingRedraws = 0;
    const int requiredRedraws = 2;
    double mouseSpeed = 1.0;
    double translationSpeed = 64.0;
    double minimumScale = 0.01;
    QPoint oldPos{0, 0};
    QColor backgroundColor;
    // Translation, scale, rotation, pivot and the projection; the mouse handlers unproject
    // through it without a GL context.
    Tesserin::Scene::Camera camera;
    Tesserin::Scene::Scene builtScene;
    // How far addObjectsFromScene() has come: the run, the primitives of it done, and the
    // next index into each kind's array.
    struct MirrorCursor {
        std::size_t run = 0;
        std::uint32_t inRun = 0;
        std::size_t nextIndex[Tesserin::Scene::kindCount] = {};
    };
    MirrorCursor mirrored;
    QList<Object3D*> objects;
    QMenu* contextMenu = nullptr;
    bool contextMenuSuppressed = false;

    Surface* surface = nullptr;
    bool glReady = false;
    bool glWarned = false;

    static bool firstTick;
    static int frameCounter;
};

} // namespace QuorvaneCore::GLEngine
