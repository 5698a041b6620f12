/*
 * Fills the view's scene through the base class and keeps the view's own settings in step. A build
 * clears the old world first, then each setter updates the base and the view, and the end uploads
 * the scene before requesting the redraw.
 */
#include "OpenGLRenderer.h"

#include "core/glengine/EngineWidget.h"
#include "core/logging/Logging.h"

namespace Tesserin::Model::Rendering {

using namespace QuorvaneCore::GLEngine;

// In this initializer list `view` names the parameter, so the base receives the scene before the
// member is set.
OpenGLRenderer::OpenGLRenderer(EngineWidget* view) : SceneRenderer(&view->scene()), view(view) {}

void OpenGLRenderer::begin() {
    view->clearWorld();
    SceneRenderer::begin();
    view->setBackgroundColor(0.0, 0.0, 0.0);
}

void OpenGLRenderer::end() {
    QuorvaneCore::Logging::logInfo(
        QStringLiteral("Rendering done. Wrote %1 objects.").arg(view->objectCount()));
    view->uploadScene();
    view->requestRedraw();
}

void OpenGLRenderer::setBackgroundColor(const Float3& rgb) {
    SceneRenderer::setBackgroundColor(rgb);
    view->setBackgroundColor(rgb.x, rgb.y, rgb.z);
}

void OpenGLRenderer::setTranslation(const Float3& v) {
    SceneRenderer::setTranslation(v);
    view->setTranslation(v);
}

void OpenGLRenderer::setScale(double s) {
    SceneRenderer::setScale(s);
    view->setScale(s);
}

void OpenGLRenderer::setRotation(Float4x4 m) {
    SceneRenderer::setRotation(m);
    view->setRotation(m);
}

void OpenGLRenderer::setPivot(const Float3& v) {
    SceneRenderer::setPivot(v);
    view->setPivot(v);
}

} // namespace Tesserin::Model::Rendering
