#pragma once
// The options of picture outputs: which writes a picture instead of text (the extension of
// -o, or --format), its size, antialiasing, camera, and runs of many pictures (seeds,
// turntable frames).

#include "BatchParts.h"
#include "TraceOptions.h"

#include "export/picture/NamePattern.h"

#include "base/math/Float4x4.h"
#include "gl/SceneDrawer.h"
#include "scene/Camera.h"

#include <QSize>
#include <QString>

#include <optional>

class QCommandLineParser;

namespace Tesserin::Cli {

enum class CameraMode { Script, Fit };

struct PictureOptions {
    QString format; // a Qt image format name; empty when the output is text
    QSize size{800, 600};
    int samples = Gl::SceneDrawer::defaultSamples;
    CameraMode camera = CameraMode::Script;
    QString viewName;                                   // --view, as given
    std::optional<Tesserin::Base::Math::Float4x4> view; // its rotation
    QString cameraNumbers;                              // --camera-numbers, as given
    std::optional<Scene::Camera> numbered;              // the camera they set, viewport aside
    bool seedRange = false;
    int firstSeed = 0;
    int lastSeed = 0;
    int turntableFrames = 0;
    int frame = -1; // the only turntable frame drawn, or -1 for all
    // That frame goes to the output as named (a picture drawn again from itself), not under
    // the run's name pattern as one job of a batch writes it.
    bool frameToOutput = false;
    PictureTile tile;                         // the only band traced, with the path tracer
    int jobs = 0;                             // processes for a seed range; 0 for one a core
    Export::Picture::NamePattern outputNames; // set with a seed range or a turntable
    TraceOptions trace;                       // the path tracer's, with --renderer trace

    bool isPicture() const { return !format.isEmpty(); }
    bool manyPictures() const { return seedRange || (turntableFrames > 0 && !frameToOutput); }
};

// The options that draw a picture of the same size, samples and camera again, as pictures
// carry them.
QString drawingSettings(const PictureOptions& options);

// Adds the picture options to `parser`, before it parses.
void addPictureOptions(QCommandLineParser& parser);

// Reads them after parsing, given the output name and whether a template was chosen.
// Returns the usage error, or an empty text when they are sound.
QString readPictureOptions(const QCommandLineParser& parser, const QString& output,
                           bool withTemplate, PictureOptions& options);

// The lower-case extension of `name` names a picture format: one that Qt writes, or a
// common picture extension (that this Qt may lack a writer for).
bool hasPictureExtension(const QString& name);

} // namespace Tesserin::Cli
