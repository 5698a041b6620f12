/*
 * Traces the frames of one scene and runs whole seed ranges through the path tracer.
 * TraceFrames::create builds the picture object once, and each draw restarts it for a camera, adds
 * samples up to a count or a time, and keeps a note of the options used. renderTracedSeeds turns a
 * range into jobs of one seed and hands them to renderPictures in order.
 */
#include "TraceRender.h"

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "Progress.h"

#include "base/logging/Logging.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Tesserin::Cli {

using Tesserin::Base::Logging::logInfo;

namespace {

// The options that draw the same picture again, the size and camera included.
QString settingsText(const PictureOptions& options, int samples) {
    QStringList words = {
        QStringLiteral("--renderer"),
        QStringLiteral("trace"),
        QStringLiteral("--size"),
        QStringLiteral("%1x%2").arg(options.size.width()).arg(options.size.height()),
        QStringLiteral("--camera"),
        options.camera == CameraMode::Fit ? QStringLiteral("fit") : QStringLiteral("script"),
    };
    if (options.view)
        words << QStringLiteral("--view") << options.viewName;
    // The count really traced, not the one asked for: a picture made with --time is drawn again by
    // its samples, as the same time may give another count.
    words << QStringLiteral("--spp") << QString::number(samples);
    if (options.tile.chosen())
        words << QStringLiteral("--tile") << options.tile.text();
    words << options.trace.settings.optionWords();
    return words.join(QLatin1Char(' '));
}

} // namespace

std::unique_ptr<TraceFrames> TraceFrames::create(const Scene::Scene& scene,
                                                 const PictureOptions& options, QString& error) {
    std::unique_ptr<Trace::FinalPicture> picture =
        Trace::FinalPicture::create(scene, options.trace.settings, error);
    if (!picture)
        return nullptr;
    logInfo(QStringLiteral("Path tracer: built the scene's acceleration structure in %1 s.")
                .arg(picture->buildSeconds(), 0, 'f', 3));
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<TraceFrames>(new TraceFrames(std::move(picture), options));
}

// `options` is kept as a reference, so the caller's PictureOptions must outlive the frames.
TraceFrames::TraceFrames(std::unique_ptr<Trace::FinalPicture> picture_,
                         const PictureOptions& options_)
    : picture(std::move(picture_)), options(options_) {}

QImage TraceFrames::draw(const Scene::Camera& camera, const Base::Math::Float3& background,
                         QString& error) {
    if (!picture->restart(camera, background, options.tile.rect(options.size), error))
        return QImage();
    const TraceOptions& trace = options.trace;
    // Started after the restart, whose time therefore does not count against the limit.
    QElapsedTimer timer;
    timer.start();
    if (trace.seconds <= 0.0) {
        picture->addSamples(trace.samples);
    } else {
        // Passes that double until the time is nearly spent, then one that fills the rest.
        int pass = 1;
        while (picture->samples() < trace.samples) {
            picture->addSamples(std::min(pass, trace.samples - picture->samples()));
            const double spent = double(timer.nsecsElapsed()) * 1e-9;
            const double left = trace.seconds - spent;
            if (left <= 0.0)
                break;
            const double perSample = spent / picture->samples();
            // The next pass is at most twice the samples so far. With 10 seconds and 1 second a
            // sample, the totals run 1, 3, 9, 10. The lower bound of 1 keeps the loop moving when
            // less than one sample's time is left, so the limit can be overrun a little. Clamping
            // before the cast keeps the number within an int.
            pass = int(std::clamp(std::floor(left / perSample), 1.0, 2.0 * picture->samples()));
        }
    }
    logInfo(QStringLiteral("Path tracer: %1 samples a pixel in %2 s.")
                .arg(picture->samples())
                .arg(double(timer.nsecsElapsed()) * 1e-9, 0, 'f', 2));
    // Set after the samples are in; a failed restart leaves the note of the frame before.
    lastNote = {QStringLiteral("trace"), settingsText(options, picture->samples())};
    return picture->image();
}

bool checkTracerAvailable(const PictureJob& job) {
    if (Trace::available())
        return true;
    printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: ") +
                                             Trace::unavailableReason() + QLatin1Char('.')));
    return false;
}

int renderTracedSeeds(const PictureJob& job) {
    if (!checkTracerAvailable(job))
        return UsageError;
    const PictureOptions& options = job.picture;
    // Both ends count: seeds 3 to 7 are 5 pictures.
    Progress progress(options.lastSeed - options.firstSeed + 1, job.quiet);
    // A 64-bit counter can step past the largest int, where an int would overflow before the loop
    // ended.
    for (qint64 seed = options.firstSeed; seed <= options.lastSeed; ++seed) {
        PictureJob one = job;
        one.seed = int(seed);
        one.output = options.outputNames.name(int(seed));
        one.picture.seedRange = false;
        // Any status but zero ends the run, so the first failure is also the worst status.
        if (const int status = renderPictures(one))
            return status;
        progress.advance();
    }
    return Success;
}

} // namespace Tesserin::Cli
