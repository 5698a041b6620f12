#pragma once
// Final pictures on the command line: the frames of one scene traced for as many samples or
// as long as the options ask, and runs of seeds traced one after another (each picture
// takes every core already).

#include "PictureRender.h"
#include "TraceOptions.h"

#include "base/math/Float3.h"
#include "export/picture/PictureMetadata.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "trace/FinalPicture.h"

#include <QImage>
#include <QString>

#include <memory>

namespace Tesserin::Cli {

class TraceFrames {
public:
    // Null, with `error` set, when this build has no path tracer or it cannot take the scene,
    // which must outlive the frames.
    static std::unique_ptr<TraceFrames> create(const Scene::Scene& scene,
                                               const PictureOptions& options, QString& error);

    // One frame through `camera` on `background`; a null image, with `error` set, on failure.
    QImage draw(const Scene::Camera& camera, const Base::Math::Float3& background, QString& error);
    // The note the last frame's picture carries: the options that trace it again.
    const Export::Picture::RendererNote& note() const { return lastNote; }

private:
    TraceFrames(std::unique_ptr<Trace::FinalPicture> picture, const PictureOptions& options);

    std::unique_ptr<Trace::FinalPicture> picture;
    const PictureOptions& options;
    Export::Picture::RendererNote lastNote;
};

// Whether this tesserin-cli can trace; if not, says why for `job` and returns false.
bool checkTracerAvailable(const PictureJob& job);

// Renders each seed of the job's range in turn, as a job of one seed, and returns the worst
// exit status; stops at the first failure.
int renderTracedSeeds(const PictureJob& job);

} // namespace Tesserin::Cli
