#include "OpenGLRenderer.h"

#include "core/glengine/EngineWidget.h"
#include "core/logging/Logging.h"

namespace Tesserin::Model::Rendering {

using namespace QuorvaneCore::GLEngine;

OpenGLRenderer::OpenGLRenderer(EngineWidget* view) : view(view), sceneFill(&view->scene()) {}

void OpenGLRenderer::begin() {
    view->clearWorld();
    sceneFill.begin();
    view->setBackgroundColor(0.0, 0.0, 0.0);
}

void OpenGLRenderer::end() {
    QuorvaneCore::Logging::logInfo(
        QStringLiteral("Rendering done. Wrote %1 objects.").arg(view->objectCount()));
    view->uploadScene();
    view->requestRedraw();
}

void OpenGLRenderer::drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                             const Float3& dir3, const QString& primitiveClass) {
    sceneFill.drawBox(base, dir1, dir2, dir3, primitiveClass);
}

void OpenGLRenderer::drawMesh(const Float3& startBase, const Float3& startDir1,
                              const Float3& startDir2, const Float3& endBase, const Float3& endDir1,
                              const Float3& endDir2, const QString& primitiveClass) {
    sceneFill.drawMesh(startBase, startDir1, startDir2, endBase, endDir1, endDir2, primitiveClass);
}

void OpenGLRenderer::drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                              const Float3& dir3, const QString& primitiveClass) {
    sceneFill.drawGrid(base, dir1, dir2, dir3, primitiveClass);
}

void OpenGLRenderer::drawLine(const Float3& from, const Float3& to, const QString& primitiveClass) {
    sceneFill.drawLine(from, to, primitiveClass);
}

void OpenGLRenderer::drawDot(const Float3& position, const QString& primitiveClass) {
    sceneFill.drawDot(position, primitiveClass);
}

void OpenGLRenderer::drawSphere(const Float3& center, float radius, const QString& primitiveClass) {
    sceneFill.drawSphere(center, radius, primitiveClass);
}

void OpenGLRenderer::setBackgroundColor(const Float3& rgb) {
    sceneFill.setBackgroundColor(rgb);
    view->setBackgroundColor(rgb.x, rgb.y, rgb.z);
}

void OpenGLRenderer::setTranslation(const Float3& v) {
    sceneFill.setTranslation(v);
    view->setTranslation(v);
}

void OpenGLRenderer::setScale(double s) {
    sceneFill.setScale(s);
    view->setScale(s);
}

void OpenGLRenderer::setRotation(Float4x4 m) {
    sceneFill.setRotation(m);
    view->setRotation(m);
}

void OpenGLRenderer::setPivot(const Float3& v) {
    sceneFill.setPivot(v);
    view->setPivot(v);
}

} // namespace Tesserin::Model::Rendering
