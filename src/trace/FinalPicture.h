#pragma once
// FinalPicture: a progressive path-traced picture of a retained scene through a camera.
// Samples accumulate pass after pass; every pixel's random numbers follow from its position,
// the sample number and the seed, so the picture is the same at any number of threads.
// The scene must outlive it. Without Embree it cannot be made, and create() says why.

#include "TraceSettings.h"

#include "base/math/Float3.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

namespace Tesserin::Trace {

// The largest picture, in pixels, that the tracer accumulates (16 bytes each, 32 while its
// first samples set the shares of the rest).
constexpr qint64 mostPixels = qint64(1) << 25;
// The largest picture the denoiser takes: it keeps about 200 bytes a pixel.
constexpr qint64 mostDenoisedPixels = qint64(1) << 23;
// The most samples a pixel takes.
constexpr int mostSamples = 1 << 20;

// Whether this build has the path tracer, and if not, why not.
bool available();
QString unavailableReason();

class FinalPicture {
public:
    // Builds the scene's acceleration structure. Null, with `error` set, when this build has
    // no path tracer or Embree cannot build the scene.
    static std::unique_ptr<FinalPicture> create(const Scene::Scene& scene,
                                                const TraceSettings& settings, QString& error);
    virtual ~FinalPicture() = default;

    // Starts over through `camera`, whose viewport gives the size, on the script's
    // `background`. False, with `error` set, for a size beyond mostPixels or a camera that
    // sees nothing (a scale of 0), or beyond mostDenoisedPixels with the denoiser.
    bool restart(const Scene::Camera& camera, const Base::Math::Float3& background,
                 QString& error) {
        return restart(camera, background,
                       QRect(0, 0, camera.viewportWidth(), camera.viewportHeight()), error);
    }
    // The same for only the pixels of `part` of the camera's picture, which then holds just
    // them: each is traced exactly as in the whole picture, so parts traced apart (on other
    // machines) put together make it byte for byte. False, with `error` set, for a part
    // outside the picture, or for a part with the denoiser.
    virtual bool restart(const Scene::Camera& camera, const Base::Math::Float3& background,
                         const QRect& part, QString& error) = 0;
    // Adds `count` samples to every pixel (no more than mostSamples in all).
    virtual void addSamples(int count) = 0;
    virtual int samples() const = 0;

    // The mean radiance of a pixel so far, linear, before exposure; (0, 0) is the part's
    // top left.
    virtual Base::Math::Float3 pixel(int x, int y) const = 0;
    // The picture so far, exposed and sRGB-encoded.
    virtual QImage image() const = 0;
    // The seconds the acceleration structure took to build.
    virtual double buildSeconds() const = 0;
    // The bytes Embree reports it holds for the scene, and its peak while building.
    virtual qint64 structureBytes() const = 0;
    virtual qint64 structurePeakBytes() const = 0;
};

} // namespace Tesserin::Trace
