#include "OffscreenRenderer.h"

#include "Framebuffer.h"
#include "SceneDrawing.h"

namespace Tesserin::Headless {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(QString& error) {
    std::unique_ptr<EglContext> context = EglContext::create(error);
    if (!context)
        return nullptr;
    return std::unique_ptr<OffscreenRenderer>(new OffscreenRenderer(std::move(context)));
}

OffscreenRenderer::OffscreenRenderer(std::unique_ptr<EglContext> context)
    : context(std::move(context)) {}

OffscreenRenderer::~OffscreenRenderer() = default;

QImage OffscreenRenderer::render(const Scene::Scene& scene, const Scene::Camera& camera,
                                 const QuorvaneCore::Math::Float3& background, int samples,
                                 QString& error) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    Framebuffer target(viewport[2], viewport[3], samples);
    if (!target.isValid()) {
        error = target.error();
        return QImage();
    }
    drawScene(scene, camera, background);
    QImage image = target.read();
    if (image.isNull())
        error = QStringLiteral("OpenGL could not read the %1x%2 picture back")
                    .arg(viewport[2])
                    .arg(viewport[3]);
    return image;
}

} // namespace Tesserin::Headless
