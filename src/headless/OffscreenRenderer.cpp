/*
 * Draws scenes off screen into images. create makes the EGL context and then readies the drawer,
 * which needs that context; each render call draws into a framebuffer of its own and reads the
 * picture back. Failure is reported as a null result, with the reason in `error`.
 */
#include "OffscreenRenderer.h"

#include "Framebuffer.h"

#include <QColor>

#include <GL/gl.h>

namespace Tesserin::Headless {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(QString& error) {
    std::unique_ptr<EglContext> context = EglContext::create(error);
    if (!context)
        return nullptr;
    std::unique_ptr<OffscreenRenderer> renderer(new OffscreenRenderer(std::move(context)));
    if (!renderer->drawer.initialize()) {
        error = QStringLiteral("the OpenGL context cannot draw the scene (%1)")
                    .arg(QString::fromLatin1(renderer->drawer.refusal()));
        return nullptr;
    }
    return renderer;
}

OffscreenRenderer::OffscreenRenderer(std::unique_ptr<EglContext> context)
    : context(std::move(context)) {}

OffscreenRenderer::~OffscreenRenderer() {
    drawer.release(); // the context is still current here
}

QImage OffscreenRenderer::render(const Scene::Scene& scene, const Scene::Camera& camera,
                                 const QuorvaneCore::Math::Float3& background, int samples,
                                 QString& error) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    Framebuffer target(viewport[2], viewport[3], samples);
    // An invalid target ends the call before the scene is uploaded or drawn.
    if (!target.isValid()) {
        error = target.error();
        return QImage();
    }
    // The background goes through the view's 8-bit colour, so both clear alike.
    auto channel = [](double v) { return v > 0.0 ? (v >= 1.0 ? 255 : int(v * 255.0)) : 0; };
    // Fractions are cut off, not rounded: 0.5 gives 127.5, so 127, and the clear colour becomes
    // 127/255, about 0.498. Values outside 0 to 1 end at 0 or 255.
    const QColor clear(channel(background.x), channel(background.y), channel(background.z));
    drawer.upload(scene);
    drawer.draw(scene, camera,
                {float(clear.redF()), float(clear.greenF()), float(clear.blueF()), 1.0f});
    glFinish();
    QImage image = target.read();
    if (image.isNull())
        error = QStringLiteral("OpenGL could not read the %1x%2 picture back")
                    .arg(viewport[2])
                    .arg(viewport[3]);
    return image;
}

} // namespace Tesserin::Headless
