#pragma once
// OffscreenView: draws a retained scene into an image with no window and no display,
// through the same drawing code, lights and camera maths as the 3D view, so that a picture
// equals the view's at the same size and camera.

#include "EglContext.h"

#include "base/math/Float3.h"
#include "gl/SceneDrawer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QImage>
#include <QString>

#include <memory>

namespace Tesserin::Gl::Offscreen {

class Framebuffer;

class OffscreenView {
public:
    // Null, with `error` naming what is missing, when no offscreen OpenGL can be had or it
    // cannot draw the view's way.
    static std::unique_ptr<OffscreenView> create(QString& error);
    ~OffscreenView();

    // The scene through `camera` (whose viewport gives the size) on `background`, with
    // `samples` multisampling (0 for none). A null image, with `error` set, when the GL cannot
    // make or read a target of that size. The target is kept for the next picture of the
    // same size and samples (seeds, turntable frames, thumbnails), so that its buffers are
    // not made and cleared afresh for each.
    // The scene is sent to the GL only when its contents are not the ones the previous
    // picture drew (the frames of a turntable share them; each seed's build has its own).
    QImage render(const Scene::Scene& scene, const Scene::Camera& camera,
                  const Tesserin::Base::Math::Float3& background, int samples, QString& error);

    // Readies pictures of this size and samples before their scene exists: makes the target,
    // clears it and reads it back, so that the driver makes its buffers and compiles the
    // resolve of the samples (tens of milliseconds on a software renderer) while the caller
    // still builds. An error is left for the picture itself to meet.
    void prepare(int width, int height, int samples);

    QString rendererName() const { return context->rendererName(); }
    // The most multisampling samples this OpenGL draws; render() draws no more than that.
    int mostSamples() const;

private:
    explicit OffscreenView(std::unique_ptr<EglContext> context);

    // Makes the target for a picture, or binds the kept one if it fits.
    Framebuffer* targetFor(int width, int height, int samples);

    std::unique_ptr<EglContext> context;
    Tesserin::Gl::SceneDrawer drawer;
    std::unique_ptr<Framebuffer> target;
};

} // namespace Tesserin::Gl::Offscreen
