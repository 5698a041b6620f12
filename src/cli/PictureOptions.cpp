/*
 * Declares the picture options to the parser, turns the parsed values into a PictureOptions, and
 * words the settings a picture was drawn with. Reading stops at the first mistake and hands its
 * message back as a string, where an empty string means no error. The output's format is settled
 * first, since it decides whether the remaining picture options are allowed at all. Later steps
 * lean on earlier ones: the trace options need the size, and --turntable and --jobs need to know
 * whether a seed range was given.
 */
#include "PictureOptions.h"

#include "OutputChoice.h"
#include "export/picture/CameraText.h"
#include "scene/ViewPresets.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

namespace Tesserin::Cli {

namespace {

constexpr int largestSide = 16384;
constexpr int mostSamples = 64;
constexpr int mostPictures = 100000;
// Colour and depth of every sample and the picture read back: at most about 1.5 GiB
// resident on the software renderer.
constexpr qint64 mostSamplesDrawn = qint64(1) << 27;

QString option(const char* name) {
    return QString::fromLatin1(name);
}

// The list holds lower-case names, so callers lower the case of `format` first.
bool qtWrites(const QString& format) {
    return QImageWriter::supportedImageFormats().contains(format.toLatin1());
}

// Formats Qt knows by another name.
QString formatName(const QString& extension) {
    if (extension == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    if (extension == QLatin1String("tif"))
        return QStringLiteral("tiff");
    return extension;
}

// Both ends of the range are allowed. `value` is overwritten even on failure (0 when the text is
// no integer), so a caller must not use it after false.
bool readInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

bool hasPictureExtension(const QString& name) {
    // These names count as pictures even where this Qt has no writer for them. readPictureOptions
    // can then say that the writer is missing, and unknownOutputFormat does not call the extension
    // unknown.
    static const QStringList common = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("bmp"),  QStringLiteral("ppm"),  QStringLiteral("pgm"),
        QStringLiteral("pbm"),  QStringLiteral("webp"), QStringLiteral("gif"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("xpm"),
        QStringLiteral("xbm"),  QStringLiteral("ico"),  QStringLiteral("tga"),
        QStringLiteral("avif"), QStringLiteral("heic"), QStringLiteral("jp2")};
    // Only the part after the last dot counts, in any case: out.v2.PNG gives png. The output "-"
    // has no extension, so standard output becomes a picture only through --format.
    const QString extension = QFileInfo(name).suffix().toLower();
    return !extension.isEmpty() && (common.contains(extension) || qtWrites(extension));
}

void addPictureOptions(QCommandLineParser& parser) {
    // The defaults given here are what parser.value returns for an option left out, so the size,
    // samples and camera are read below without asking isSet. isSet stays false for a default,
    // which is how an explicit --camera script is told from the default one.
    parser.addOptions({
        {option("format"),
         QStringLiteral("Write a picture (png, jpg, bmp, ppm, webp...) or a mesh (glb, gltf, "
                        "ply, obj, stl) in this format whatever the output's extension, as for "
                        "standard output (-o -). An output ending in such an extension is one "
                        "already."),
         QStringLiteral("FORMAT")},
        {option("size"), QStringLiteral("Picture size (default 800x600)."), QStringLiteral("WxH"),
         QStringLiteral("800x600")},
        {option("samples"),
         QStringLiteral("Multisample antialiasing samples per pixel (default 4; 0 for none)."),
         QStringLiteral("N"), QStringLiteral("4")},
        {option("camera"),
         QStringLiteral("script: the camera and background the script sets, as the window "
                        "shows them (default); fit: frame the whole structure."),
         QStringLiteral("MODE"), QStringLiteral("script")},
        {option("view"),
         QStringLiteral("Look from front, back, left, right, top, bottom or iso, framing the "
                        "whole structure."),
         QStringLiteral("NAME")},
        {option("camera-numbers"),
         QStringLiteral("Look through this camera: 26 numbers separated by commas "
                        "(translation 3, scale, rotation 16, pivot 3, field of view, near and "
                        "far clipping), as pictures saved by the window carry it."),
         QStringLiteral("NUMBERS")},
        {option("seeds"),
         QStringLiteral("Build and render every seed from A to B, on all cores; the output name "
                        "holds %d for the seed (e.g. out-%04d.png)."),
         QStringLiteral("A-B")},
        {option("turntable"),
         QStringLiteral("Write N pictures turning the structure once about the vertical axis; "
                        "the output name holds %d for the frame."),
         QStringLiteral("N")},
        {option("jobs"),
         QStringLiteral("Pictures rendered at once with --seeds (default: one "
                        "a core)."),
         QStringLiteral("N")},
    });
    addTraceOptions(parser);
    addBatchOptions(parser);
}

// Returns an empty string when everything fits together, otherwise the message for the first
// mistake. Fields read before that mistake stay set in `options`, so it should be used only after
// an empty result.
QString readPictureOptions(const QCommandLineParser& parser, const QString& output,
                           bool withTemplate, PictureOptions& options) {
    if (parser.isSet(option("format")) && output.isEmpty())
        return QStringLiteral("--format needs an output file (-o FILE).");
    // A mesh format makes no picture, whatever the output's extension.
    const bool meshFormat = meshFormatNamed(parser.value(option("format")).toLower()).has_value();
    // An explicit picture format wins over the extension: --format png with out.jpg writes PNG. A
    // mesh format blocks both branches, so --format glb with out.png leaves the picture format
    // unset.
    const bool formatGiven = parser.isSet(option("format")) && !meshFormat;
    if (formatGiven) {
        const QString format = formatName(parser.value(option("format")).toLower());
        if (!qtWrites(format))
            return QStringLiteral("cannot write %1 pictures: this Qt has no writer for them.")
                .arg(parser.value(option("format")));
        options.format = format;
    } else if (!meshFormat && hasPictureExtension(output)) {
        const QString extension = QFileInfo(output).suffix().toLower();
        const QString format = formatName(extension);
        if (!qtWrites(format))
            return QStringLiteral("cannot write %1 pictures: this Qt has no writer for them.")
                .arg(extension);
        options.format = format;
    }

    static const char* pictureOnly[] = {"size",  "samples",   "camera", "view",  "camera-numbers",
                                        "seeds", "turntable", "jobs",   "frame", "tile"};
    if (!options.isPicture()) {
        // Without a picture these options would have no effect, so giving one is an error.
        // Defaults do not trip this, as isSet sees only what was typed.
        for (const char* name : pictureOnly)
            if (parser.isSet(option(name)))
                return QStringLiteral("--%1 applies to pictures only (-o FILE.png).")
                    .arg(option(name));
        return readTraceOptions(parser, false, options.size, options.trace);
    }
    if (withTemplate)
        return QStringLiteral("a template writes text, not the picture '%1'; choose another "
                              "output name or leave out --template.")
            .arg(output);

    // At most six digits a side keep toInt from overflowing; readInt then applies the real limit,
    // so 800x600 passes while 0x600 and 20000x600 match the pattern and are refused by range.
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,6})x(\\d{1,6})$"));
    const QRegularExpressionMatch size = sizePattern.match(parser.value(option("size")));
    int width = 0, height = 0;
    if (!size.hasMatch() || !readInt(size.captured(1), 1, largestSide, width) ||
        !readInt(size.captured(2), 1, largestSide, height))
        return QStringLiteral("the size must be WIDTHxHEIGHT, each 1 to %1, not '%2'.")
            .arg(largestSide)
            .arg(parser.value(option("size")));
    options.size = QSize(width, height);

    if (!readInt(parser.value(option("samples")), 0, mostSamples, options.samples))
        return QStringLiteral("the samples must be 0 to %1, not '%2'.")
            .arg(mostSamples)
            .arg(parser.value(option("samples")));
    // Drivers round small counts up: Mesa's software renderer draws 1 to 4 samples as 4.
    const int samplesDrawn = options.samples == 0 ? 1 : qMax(options.samples, 4);
    // The product is taken in 64 bits, since 16384 x 16384 x 64 is 2^34 and would overflow an int.
    // 8192x4096 with 4 samples is exactly 2^27 and still passes; 16384x16384 is refused even with
    // 0 samples, at 2^28. The path tracer is exempt, and is asked for through the parser because
    // options.trace is filled only afterwards.
    if (!tracerChosen(parser) && qint64(width) * height * samplesDrawn > mostSamplesDrawn)
        return QStringLiteral("a %1x%2 picture with %3 samples needs more memory than a "
                              "picture may take (%4 million samples); choose fewer samples or "
                              "a smaller size.")
            .arg(width)
            .arg(height)
            .arg(options.samples)
            .arg(mostSamplesDrawn / 1000000);

    const QString traceError = readTraceOptions(parser, true, options.size, options.trace);
    if (!traceError.isEmpty())
        return traceError;

    const QString camera = parser.value(option("camera"));
    if (camera == QLatin1String("script"))
        options.camera = CameraMode::Script;
    else if (camera == QLatin1String("fit"))
        options.camera = CameraMode::Fit;
    else
        return QStringLiteral("the camera must be script or fit, not '%1'.").arg(camera);

    // A view sets the direction and always frames the whole structure, so the default camera mode
    // script gives way to fit. Only a typed --camera script contradicts it; --camera fit together
    // with --view is accepted.
    if (parser.isSet(option("view"))) {
        options.viewName = parser.value(option("view"));
        options.view = Scene::viewRotation(options.viewName);
        if (!options.view)
            return QStringLiteral("the view must be one of %1, not '%2'.")
                .arg(Scene::viewNames().join(QStringLiteral(", ")), options.viewName);
        if (parser.isSet(option("camera")) && options.camera == CameraMode::Script)
            return QStringLiteral("--view frames the whole structure; it cannot be combined "
                                  "with --camera script.");
        options.camera = CameraMode::Fit;
    }

    if (parser.isSet(option("camera-numbers"))) {
        if (parser.isSet(option("camera")) || parser.isSet(option("view")))
            return QStringLiteral("--camera-numbers sets the whole camera; it cannot be combined "
                                  "with --camera or --view.");
        // The text is kept as typed beside the camera read from it. `numbered` is set only once
        // the text has been read completely, so it never holds a half-read camera.
        options.cameraNumbers = parser.value(option("camera-numbers"));
        Scene::Camera camera;
        if (!Export::Picture::readCameraText(options.cameraNumbers, camera))
            return QStringLiteral("the camera numbers must be 26 finite numbers separated by "
                                  "commas, with a field of view of 0 to 180 degrees and clipping "
                                  "planes in front of the eye, not '%1'.")
                .arg(options.cameraNumbers);
        options.numbered = camera;
    }

    if (parser.isSet(option("seeds"))) {
        // Either end may be negative, as the minus sign is part of each number: -5--1 runs from -5
        // to -1. Ten digits can exceed an int, as in 0-3000000000; toInt then reports failure and
        // the range is refused.
        static const QRegularExpression range(QStringLiteral("^(-?\\d{1,10})-(-?\\d{1,10})$"));
        const QRegularExpressionMatch seeds = range.match(parser.value(option("seeds")));
        bool firstOk = false, lastOk = false;
        if (seeds.hasMatch()) {
            options.firstSeed = seeds.captured(1).toInt(&firstOk);
            options.lastSeed = seeds.captured(2).toInt(&lastOk);
        }
        if (!firstOk || !lastOk || options.firstSeed > options.lastSeed)
            return QStringLiteral("the seeds must be a range FIRST-LAST of integers, FIRST not "
                                  "above LAST, not '%1'.")
                .arg(parser.value(option("seeds")));
        // The difference is one less than the number of seeds, hence >=: 0-99999 is 100000 seeds
        // and passes, 0-100000 does not. Widening to 64 bits keeps a range from a very low to a
        // very high seed from overflowing.
        if (qint64(options.lastSeed) - options.firstSeed >= mostPictures)
            return QStringLiteral("a run renders at most %1 seeds.").arg(mostPictures);
        if (parser.isSet(QStringLiteral("seed")))
            return QStringLiteral("--seed and --seeds cannot be combined.");
        options.seedRange = true;
    }
    if (parser.isSet(option("turntable"))) {
        if (!readInt(parser.value(option("turntable")), 1, mostPictures, options.turntableFrames))
            return QStringLiteral("the turntable frames must be 1 to %1, not '%2'.")
                .arg(mostPictures)
                .arg(parser.value(option("turntable")));
        if (options.seedRange)
            return QStringLiteral("--seeds and --turntable cannot be combined.");
    }
    // Tests seedRange, so this has to come after --seeds has been read.
    if (parser.isSet(option("jobs"))) {
        if (!options.seedRange)
            return QStringLiteral("--jobs applies to --seeds only.");
        if (!readInt(parser.value(option("jobs")), 1, 1024, options.jobs))
            return QStringLiteral("the jobs must be 1 to 1024, not '%1'.")
                .arg(parser.value(option("jobs")));
    }
    // The output name is parsed as a pattern only for runs of several pictures; for a single
    // picture a % in the name is not examined here.
    if (options.manyPictures()) {
        QString error;
        if (!options.outputNames.parse(output, error))
            return error;
    }
    return readBatchOptions(parser, options);
}

// Describes the camera by what decided it, in the order numbers, view, mode. A view is named
// itself rather than as the fit mode it implies, since fit alone would lose the direction.
QString drawingSettings(const PictureOptions& options) {
    // The path tracer takes its samples as --spp, in the renderer's own settings.
    const std::optional<int> samples =
        options.trace.enabled ? std::nullopt : std::optional<int>(options.samples);
    if (options.numbered)
        return Export::Picture::drawingSettings(options.size, samples, *options.numbered);
    const QStringList camera =
        options.view ? QStringList{QStringLiteral("--view"), options.viewName}
                     : QStringList{QStringLiteral("--camera"), options.camera == CameraMode::Fit
                                                                   ? QStringLiteral("fit")
                                                                   : QStringLiteral("script")};
    return Export::Picture::drawingSettings(options.size, samples, camera);
}

} // namespace Tesserin::Cli
