/*
 * Records a build in one of two ways, chosen by the constructor. Without a fresh scene the base
 * class fills the view's own scene, and the view's background and camera follow each setter as it
 * is called. With one, the setters reach only that scene, and end() hands it to the view through
 * showBuilt(). Both ways finish with an upload and a redraw request.
 */
#include "ViewSceneRecorder.h"

#include "EngineWidget.h"
#include "base/logging/Logging.h"

namespace Tesserin::Gui {

using Engine::SceneRecorder;

using namespace Tesserin::Gl;

ViewSceneRecorder::ViewSceneRecorder(EngineWidget* view)
    : SceneRecorder(&view->scene()), view(view) {}

// The base is initialised before the members, so fresh.get() is read before the pointer is moved
// away. The member then keeps the scene alive while the base fills it.
ViewSceneRecorder::ViewSceneRecorder(EngineWidget* view, std::shared_ptr<Scene::Scene> fresh)
    : SceneRecorder(fresh.get()), view(view), fresh(std::move(fresh)) {}

void ViewSceneRecorder::begin() {
    SceneRecorder::begin();
    if (fresh)
        return;
    view->clearWorld();
    view->setBackgroundColor(0.0, 0.0, 0.0);
}

void ViewSceneRecorder::end() {
    // The view is asked for the object count below, so the fresh scene has to be in place first.
    if (fresh)
        showBuilt(view, fresh);
    Tesserin::Base::Logging::logInfo(
        QStringLiteral("Rendering done. Wrote %1 objects.").arg(view->objectCount()));
    // showBuilt() has already uploaded and asked for the redraw.
    if (fresh)
        return;
    view->uploadScene();
    view->requestRedraw();
}

void ViewSceneRecorder::showBuilt(EngineWidget* view, const std::shared_ptr<Scene::Scene>& built) {
    view->showScene(built);
    const Float3& background = built->viewSettings().background;
    view->setBackgroundColor(background.x, background.y, background.z);
    view->setCamera(Tesserin::Scene::withScriptCamera(view->camera(), built->viewSettings()));
    view->uploadScene();
    view->requestRedraw();
}

void ViewSceneRecorder::setBackgroundColor(const Float3& rgb) {
    SceneRecorder::setBackgroundColor(rgb);
    if (!fresh)
        view->setBackgroundColor(rgb.x, rgb.y, rgb.z);
}

// The base call goes first, because followScriptCamera() reads the settings from the recorder's
// scene. The other camera setters keep the same order.
void ViewSceneRecorder::setTranslation(const Float3& v) {
    SceneRecorder::setTranslation(v);
    if (!fresh)
        followScriptCamera();
}

void ViewSceneRecorder::setScale(double s) {
    SceneRecorder::setScale(s);
    if (!fresh)
        followScriptCamera();
}

void ViewSceneRecorder::setRotation(Float4x4 m) {
    SceneRecorder::setRotation(m);
    if (!fresh)
        followScriptCamera();
}

void ViewSceneRecorder::setPivot(const Float3& v) {
    SceneRecorder::setPivot(v);
    if (!fresh)
        followScriptCamera();
}

// Only for builds into the view's own scene; the callers check that `fresh` is null.
void ViewSceneRecorder::followScriptCamera() {
    view->setCamera(Tesserin::Scene::withScriptCamera(view->camera(), scene().viewSettings()));
}

} // namespace Tesserin::Gui
