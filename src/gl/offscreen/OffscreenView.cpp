/*
 * Draws scenes into images through one GL context, one drawer and one kept framebuffer. The
 * context is made first because the drawer and the framebuffer work in it, and it outlives both.
 * Each picture then binds a target, uploads the scene, draws it and reads the pixels back;
 * prepare() takes the same path with an empty scene, leaving its target for the next picture.
 */
#include "OffscreenView.h"

#include "Framebuffer.h"

#include <QColor>

#include <GL/gl.h>

namespace Tesserin::Gl::Offscreen {

std::unique_ptr<OffscreenView> OffscreenView::create(QString& error) {
    std::unique_ptr<EglContext> context = EglContext::create(error);
    if (!context)
        return nullptr;
    std::unique_ptr<OffscreenView> renderer(new OffscreenView(std::move(context)));
    if (!renderer->drawer.initialize()) {
        // The text is built before the return destroys the renderer, and the drawer with it.
        error = QStringLiteral("the OpenGL context cannot draw the scene (%1)")
                    .arg(QString::fromLatin1(renderer->drawer.refusal()));
        return nullptr;
    }
    return renderer;
}

OffscreenView::OffscreenView(std::unique_ptr<EglContext> context) : context(std::move(context)) {}

OffscreenView::~OffscreenView() {
    // The context is still current here.
    target.reset();
    drawer.release();
}

int OffscreenView::mostSamples() const {
    return Tesserin::Gl::SceneDrawer::mostSamples();
}

Framebuffer* OffscreenView::targetFor(int width, int height, int samples) {
    // The fit is judged by the samples asked for, not those granted: if 16 were lowered to 8,
    // another request for 16 still reuses the target.
    if (target && target->fits(width, height, samples)) {
        target->bind();
        return target.get();
    }
    target.reset(); // its buffers go before the new ones are made
    target = std::make_unique<Framebuffer>(width, height, samples);
    return target.get();
}

void OffscreenView::prepare(int width, int height, int samples) {
    Scene::Camera camera;
    camera.setViewport(width, height);
    QString error;
    render(Scene::Scene(), camera, {0.0f, 0.0f, 0.0f}, samples, error);
}

QImage OffscreenView::render(const Scene::Scene& scene, const Scene::Camera& camera,
                             const Tesserin::Base::Math::Float3& background, int samples,
                             QString& error) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    // Comes before the drawing because it binds the target and sets the GL viewport.
    Framebuffer* const frame = targetFor(viewport[2], viewport[3], samples);
    if (!frame->isValid()) {
        error = frame->error();
        // Frees whatever buffers the failed target did get; the next call tries afresh.
        target.reset();
        return QImage();
    }
    // The background goes through the view's 8-bit colour, so both clear alike.
    const QColor clear = Scene::backgroundColour(background);
    drawer.upload(scene);
    drawer.draw(scene, camera,
                {float(clear.redF()), float(clear.greenF()), float(clear.blueF()), 1.0f});
    glFinish();
    QImage image = frame->read();
    if (image.isNull())
        error = QStringLiteral("OpenGL could not read the %1x%2 picture back")
                    .arg(viewport[2])
                    .arg(viewport[3]);
    return image;
}

} // namespace Tesserin::Gl::Offscreen
