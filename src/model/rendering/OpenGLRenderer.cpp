#include "OpenGLRenderer.h"

#include "core/glengine/Box.h"
#include "core/glengine/Dot.h"
#include "core/glengine/EngineWidget.h"
#include "core/glengine/Grid.h"
#include "core/glengine/Line.h"
#include "core/glengine/Mesh.h"
#include "core/glengine/Sphere.h"
#include "core/logging/Logging.h"

namespace Tesserin::Model::Rendering {

using namespace QuorvaneCore::GLEngine;

OpenGLRenderer::OpenGLRenderer(EngineWidget* view) : view(view) {}

void OpenGLRenderer::begin() {
    view->clearWorld();
    view->setBackgroundColor(0.0, 0.0, 0.0);
    color = Float3(1.0f, 0.0f, 0.0f);
    alpha = 1.0;
}

void OpenGLRenderer::end() {
    QuorvaneCore::Logging::logInfo(
        QStringLiteral("Rendering done. Wrote %1 objects.").arg(view->objectCount()));
    view->requestRedraw();
}

template <typename T> void OpenGLRenderer::add(T* object) {
    object->setColor(color, float(alpha));
    view->addObject(object);
}

void OpenGLRenderer::drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                             const Float3& dir3, const QString& /*primitiveClass*/) {
    add(new Box(base, dir1, dir2, dir3));
}

void OpenGLRenderer::drawMesh(const Float3& startBase, const Float3& startDir1,
                              const Float3& startDir2, const Float3& endBase, const Float3& endDir1,
                              const Float3& endDir2, const QString& /*primitiveClass*/) {
    add(new Mesh(startBase, startDir1, startDir2, endBase, endDir1, endDir2));
}

void OpenGLRenderer::drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                              const Float3& dir3, const QString& /*primitiveClass*/) {
    add(new Grid(base, dir1, dir2, dir3));
}

void OpenGLRenderer::drawLine(const Float3& from, const Float3& to,
                              const QString& /*primitiveClass*/) {
    add(new Line(from, to));
}

void OpenGLRenderer::drawDot(const Float3& position, const QString& /*primitiveClass*/) {
    add(new Dot(position));
}

void OpenGLRenderer::drawSphere(const Float3& center, float radius,
                                const QString& /*primitiveClass*/) {
    add(new Sphere(center, radius));
}

void OpenGLRenderer::setBackgroundColor(const Float3& rgb) {
    view->setBackgroundColor(rgb.x, rgb.y, rgb.z);
}

void OpenGLRenderer::setTranslation(const Float3& v) {
    view->setTranslation(v);
}

void OpenGLRenderer::setScale(double s) {
    view->setScale(s);
}

void OpenGLRenderer::setRotation(Float4x4 m) {
    view->setRotation(m);
}

void OpenGLRenderer::setPivot(const Float3& v) {
    view->setPivot(v);
}

} // namespace Tesserin::Model::Rendering
