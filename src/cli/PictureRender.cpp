#include "PictureRender.h"

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "OutputChoice.h"
#include "ProcessEnd.h"
#include "Progress.h"
#include "SceneBuild.h"
#include "SceneBuildThread.h"
#include "SeedBatch.h"
#include "TraceRender.h"
#include "export/picture/PictureMetadata.h"
#include "scene/ViewPresets.h"

#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"
#include "engine/rules/RuleCollection.h"
#include "gl/offscreen/OffscreenView.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QImage>

#include <algorithm>
#include <memory>

namespace Tesserin::Cli {

using Tesserin::Base::Logging::logInfo;
using Tesserin::Base::Logging::logWarning;
using Tesserin::Base::Math::Float4x4;

namespace {

// The camera of frame `turn` (0 up to 1 for a turntable) as the options ask: the window's
// start camera with the script's settings, or framing the structure.
Scene::Camera frameCamera(const PictureOptions& options, const Scene::Scene& scene, double turn) {
    Scene::Camera camera = options.numbered.value_or(Scene::Camera());
    camera.setViewport(options.size.width(), options.size.height());
    const Scene::ViewSettings& settings = scene.viewSettings();
    // Numbers give the camera whatever the script sets.
    if (!options.numbered && options.camera == CameraMode::Script)
        camera = Scene::withScriptCamera(camera, settings);
    else if (!options.numbered && settings.rotation) // framing keeps the script's turn
        camera.rotation = *settings.rotation;
    if (options.view)
        camera.rotation = *options.view;
    const Float4x4 start = camera.rotation;
    if (turn != 0.0)
        camera.rotation = Scene::turnedAboutVertical(start, turn);
    if (options.camera == CameraMode::Fit)
        camera.fitToBounds(scene.bounds());
    return camera;
}

// A turntable keeps one scale for every frame, the smallest that frames each, so the
// structure turns without pumping.
double turntableScale(const PictureOptions& options, const Scene::Scene& scene) {
    // Goes through the same turns that renderFrames draws: with 4 frames 0, 0.25, 0.5 and 0.75,
    // never 1, which would repeat the first. If the division changes in one place it must change
    // in the other, or a frame may be cut off.
    double scale = frameCamera(options, scene, 0.0).scale;
    for (int frame = 1; frame < options.turntableFrames; ++frame)
        scale = std::min(
            scale, frameCamera(options, scene, double(frame) / options.turntableFrames).scale);
    return scale;
}

// `frame` is the turntable frame the picture shows, or -1 for a still.
bool writePicture(const QImage& image, const QString& name, const PictureJob& job,
                  const Export::Picture::RendererNote& note, int frame, QString& error) {
    Export::Picture::DrawingNote drawing{drawingSettings(job.picture), QString(), note};
    if (frame >= 0)
        drawing.turntableFrame =
            QStringLiteral("%1/%2").arg(frame).arg(job.picture.turntableFrames);
    QByteArray bytes;
    if (!Export::Picture::encodePicture(image, job.picture.format, job.scriptText, job.seed, bytes,
                                        error, drawing, job.encodingThreads))
        return false;
    Base::Files::OutputFile file(name);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Draws and writes every frame, with the progress line of a turntable on the terminal, with
// the path tracer when there is one and with OpenGL otherwise.
int renderFrames(const PictureJob& job, const Scene::Scene& scene,
                 Gl::Offscreen::OffscreenView* renderer, TraceFrames* tracer) {
    const PictureOptions& options = job.picture;
    const int frames = std::max(1, options.turntableFrames);
    const bool turntable = options.turntableFrames > 0;
    // One frame of a turntable alone is drawn as in the whole run, its scale included.
    const int first = std::max(0, options.frame);
    const int end = options.frame >= 0 ? first + 1 : frames;
    const double scale = turntable && options.camera == CameraMode::Fit && !options.numbered
                             ? turntableScale(options, scene)
                             : 0.0;
    QString error;
    Progress progress(options.manyPictures() ? end - first : 0, job.quiet || end - first == 1);
    for (int frame = first; frame < end; ++frame) {
        Scene::Camera camera = frameCamera(options, scene, double(frame) / frames);
        if (scale > 0.0)
            camera.scale = scale;
        QImage image = tracer ? tracer->draw(camera, scene.viewSettings().background, error)
                              : renderer->render(scene, camera, scene.viewSettings().background,
                                                 options.samples, error);
        if (image.isNull()) {
            printErrorLine(
                errorLine(outputLabel(job.output), QStringLiteral("cannot render the picture: ") +
                                                       error + QLatin1Char('.')));
            return UsageError;
        }
        const QString name = options.manyPictures() ? options.outputNames.name(frame) : job.output;
        if (frame == first)
            logWritingTo(name);
        if (!writePicture(image, name, job,
                          tracer ? tracer->note() : Export::Picture::RendererNote(),
                          turntable ? frame : -1, error)) {
            printErrorLine(
                errorLine(outputLabel(name), QStringLiteral("cannot write the output: ") + error));
            return UsageError;
        }
        progress.advance();
    }
    return Success;
}

} // namespace

// Draws the unturned frame and writes nothing; a null image means failure, explained in `error`.
QImage renderStill(const PictureJob& job, const Scene::Scene& scene,
                   Gl::Offscreen::OffscreenView& renderer, QString& error) {
    const Scene::Camera camera = frameCamera(job.picture, scene, 0.0);
    return renderer.render(scene, camera, scene.viewSettings().background, job.picture.samples,
                           error);
}

bool writeStill(const QImage& image, const PictureJob& job, QString& error) {
    return writePicture(image, job.output, job, Export::Picture::RendererNote(), -1, error);
}

void noteSampleLimit(const PictureJob& job, int mostSamples) {
    if (job.picture.samples <= mostSamples)
        return;
    const QString warning = QStringLiteral("this OpenGL draws at most %1 samples a pixel: the "
                                           "pictures get %1, not the %2 asked for.")
                                .arg(mostSamples)
                                .arg(job.picture.samples);
    if (job.quiet)
        printErrorLine(warningLine(outputLabel(job.output), warning));
    else
        logWarning(warning.at(0).toUpper() + warning.mid(1));
}

int renderPictures(const PictureJob& job) {
    const PictureOptions& options = job.picture;
    if (options.trace.enabled)
        return options.seedRange ? renderTracedSeeds(job) : renderTraced(job);
    if (options.seedRange) {
        // Parsed and checked once: script errors are told here, not once a seed, and the
        // seeds share the rules. Each seed worker makes its own context.
        int status = Success;
        const std::unique_ptr<Engine::RuleCollection> rules =
            checkedRules(job.scriptName, job.scriptText, options.firstSeed, status);
        if (!rules)
            return status;
        return renderSeedRange(job, *rules);
    }
    // The scene is built on a thread of its own while the context is made and readied for
    // the picture; the build's lines follow the renderer's as they always did.
    Scene::Scene scene;
    SceneBuildThread build(job.scriptName, job.scriptText, job.seed, scene);
    QString error;
    std::unique_ptr<Gl::Offscreen::OffscreenView> renderer =
        Gl::Offscreen::OffscreenView::create(error);
    if (!renderer) {
        printErrorLine(
            errorLine(outputLabel(job.output),
                      QStringLiteral("cannot render pictures: ") + error + QLatin1Char('.')));
        return UsageError;
    }
    noteSampleLimit(job, renderer->mostSamples());
    logInfo(QStringLiteral("Rendering with ") + renderer->rendererName());
    renderer->prepare(options.size.width(), options.size.height(), options.samples);
    if (const int status = build.finish())
        return status;
    logInfo(QStringLiteral("Rendering done. Wrote %1 objects.").arg(scene.count()));

    if (const int status = renderFrames(job, scene, renderer.get(), nullptr))
        return status;
    logInfo(QStringLiteral("File saved."));
    logInfo(QStringLiteral("Done..."));
    // Every picture is written and closed: the context and the scene are left to the end of
    // the process rather than freed piece by piece.
    endProcess(Success);
}

int renderTraced(const PictureJob& job) {
    if (!checkTracerAvailable(job))
        return UsageError;
    logInfo(QStringLiteral("Rendering with the path tracer"));
    Scene::Scene scene;
    if (const int status = buildScene(job.scriptName, job.scriptText, job.seed, false, scene))
        return status;
    logInfo(QStringLiteral("Rendering done. Wrote %1 objects.").arg(scene.count()));
    QString error;
    // Made from the finished scene, so unlike the OpenGL view it cannot come before the build. The
    // scene is declared first and therefore outlives it.
    std::unique_ptr<TraceFrames> tracer = TraceFrames::create(scene, job.picture, error);
    if (!tracer) {
        printErrorLine(errorLine(job.output, QStringLiteral("cannot render the picture: ") + error +
                                                 QLatin1Char('.')));
        return UsageError;
    }
    // Both one picture and a traced turntable go through here, as the frame count is taken from
    // the options.
    if (const int status = renderFrames(job, scene, nullptr, tracer.get()))
        return status;
    logFileSaved(job.output);
    logInfo(QStringLiteral("Done..."));
    return Success;
}

} // namespace Tesserin::Cli
