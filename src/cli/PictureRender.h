#pragma once
// Pictures from the command line: the script built into a retained scene and drawn with no
// display through the view's drawing code, then written atomically, one picture, turntable
// frames, or one picture a seed on all cores.

#include "PictureOptions.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace Tesserin::Scene {
class Scene;
}
namespace Tesserin::Gl::Offscreen {
class OffscreenView;
}

namespace Tesserin::Cli {

struct PictureJob {
    QString scriptFile; // as given: a path or "-"
    QString scriptName; // for messages
    QString scriptText;
    QString output;
    int seed = 1;
    bool quiet = false;
    PictureOptions picture;
    int encodingThreads = 0; // threads that compress a PNG; 0: one a core
};

// Renders what `job` asks for and returns the exit status. No picture file is left half
// written; a failure before drawing (no EGL, no GL, a script error) writes none.
int renderPictures(const PictureJob& job);
// The same with the path tracer, for one seed.
int renderTraced(const PictureJob& job);

// The still picture of `scene`, built for `job`, as renderPictures draws it. Null, with
// `error` set, when the GL cannot draw or read it.
QImage renderStill(const PictureJob& job, const Scene::Scene& scene,
                   Gl::Offscreen::OffscreenView& renderer, QString& error);
// Tells that the pictures get `mostSamples` samples a pixel when the job asks for more.
void noteSampleLimit(const PictureJob& job, int mostSamples);

// Encodes `image` with the job's script and seed and writes it atomically as `job.output`.
// Safe on any thread.
bool writeStill(const QImage& image, const PictureJob& job, QString& error);

} // namespace Tesserin::Cli
