#include "ViewSceneRecorder.h"

#include "EngineWidget.h"
#include "base/logging/Logging.h"

namespace Tesserin::Gui {

using Engine::SceneRecorder;

using namespace Tesserin::Gl;

ViewSceneRecorder::ViewSceneRecorder(EngineWidget* view)
    : SceneRecorder(&view->scene()), view(view) {}

void ViewSceneRecorder::begin() {
    view->clearWorld();
    SceneRecorder::begin();
    view->setBackgroundColor(0.0, 0.0, 0.0);
}

void ViewSceneRecorder::end() {
    Tesserin::Base::Logging::logInfo(
        QStringLiteral("Rendering done. Wrote %1 objects.").arg(view->objectCount()));
    view->uploadScene();
    view->requestRedraw();
}

void ViewSceneRecorder::setBackgroundColor(const Float3& rgb) {
    SceneRecorder::setBackgroundColor(rgb);
    view->setBackgroundColor(rgb.x, rgb.y, rgb.z);
}

void ViewSceneRecorder::setTranslation(const Float3& v) {
    SceneRecorder::setTranslation(v);
    followScriptCamera();
}

void ViewSceneRecorder::setScale(double s) {
    SceneRecorder::setScale(s);
    followScriptCamera();
}

void ViewSceneRecorder::setRotation(Float4x4 m) {
    SceneRecorder::setRotation(m);
    followScriptCamera();
}

void ViewSceneRecorder::setPivot(const Float3& v) {
    SceneRecorder::setPivot(v);
    followScriptCamera();
}

void ViewSceneRecorder::followScriptCamera() {
    view->setCamera(Tesserin::Scene::withScriptCamera(view->camera(), scene().viewSettings()));
}

} // namespace Tesserin::Gui
