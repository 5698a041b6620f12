/*
 * Declares the path tracer's command-line options and turns their parsed text into TraceOptions,
 * checking names, ranges and combinations on the way. addTraceOptions has to run before the parser
 * parses, tracerChosen and readTraceOptions after it. readTraceOptions settles the renderer, tests
 * the picture size, then fills options.settings, and stops at the first error with its message. A
 * number option that was not given keeps the value already in TraceOptions, so those defaults come
 * from there and not from the parser.
 */
#include "TraceOptions.h"

#include "trace/FinalPicture.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>
#include <QStringList>

#include <cmath>

namespace Tesserin::Cli {

namespace {

constexpr int mostThreads = 1024;
// A week, 604800 seconds; the error text for --time prints this number.
constexpr double longestTime = 7 * 24 * 3600.0;
// Bounds both light strengths and, with either sign, the three numbers of --sun.
constexpr double strongest = 1e6;

// Options that only the path tracer reads.
const char* const tracerOnly[] = {
    "spp",      "time",         "threads", "ground",       "clay",          "sun",
    "sun-size", "sun-strength", "sky",     "sky-strength", "show-sky",      "bounces",
    "exposure", "trace-seed",   "denoise", "even-samples", "uneven-samples"};

QString option(const char* name) {
    return QString::fromLatin1(name);
}

bool readNumber(const QString& text, double low, double high, double& value) {
    bool ok = false;
    const double read = text.toDouble(&ok);
    if (!ok || !std::isfinite(read) || read < low || read > high)
        return false;
    value = read;
    return true;
}

// This form of arg fills the three places in one pass, so a %1 typed by the user is shown as typed
// and not filled in again. --exposure 30 gives "the exposure must be -20 to 20 stops, not '30'."
QString outOfRange(const char* name, const QString& range, const QString& given) {
    return QStringLiteral("the %1 must be %2, not '%3'.").arg(option(name), range, given);
}

} // namespace

// Entries with a value name expect a value; the others are flags. The renderer alone has a default
// that the parser knows. The defaults in the other help texts are plain words (the 64 samples are
// set in TraceOptions), so a changed default must be changed in both places. A new tracer option
// also belongs in tracerOnly, or the gl renderer would ignore it without an error.
void addTraceOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {option("renderer"),
         QStringLiteral("gl: draw pictures as the window's view does (default); trace: a final "
                        "picture with soft shadows and sky light from the path tracer."),
         QStringLiteral("NAME"), QStringLiteral("gl")},
        {option("spp"),
         QStringLiteral("Path tracer: samples a pixel (default 64; at most this many with "
                        "--time)."),
         QStringLiteral("N")},
        {option("time"), QStringLiteral("Path tracer: trace each picture for this long."),
         QStringLiteral("SECONDS")},
        {option("threads"), QStringLiteral("Path tracer: threads (default: one a core)."),
         QStringLiteral("N")},
        {option("ground"),
         QStringLiteral("Path tracer: a ground under the structure that catches its shadows.")},
        {option("clay"), QStringLiteral("Path tracer: every surface opaque and white.")},
        {option("sun"),
         QStringLiteral("Path tracer: the direction toward the sun, level with the camera: x "
                        "right, y up, z toward the camera (default -0.45,1,0.55)."),
         QStringLiteral("X,Y,Z")},
        {option("sun-size"),
         QStringLiteral("Path tracer: the sun's angular diameter in degrees, 0 to 90 (default "
                        "2.5); larger softens the shadows."),
         QStringLiteral("DEGREES")},
        {option("sun-strength"),
         QStringLiteral("Path tracer: the sun's light (default 2.2; 0 for none)."),
         QStringLiteral("S")},
        {option("sky"),
         QStringLiteral("Path tracer: constant, or gradient: brightest straight up (default)."),
         QStringLiteral("KIND")},
        {option("sky-strength"),
         QStringLiteral("Path tracer: the sky's light straight up (default 0.45)."),
         QStringLiteral("S")},
        {option("show-sky"),
         QStringLiteral("Path tracer: show the sky behind the structure instead of the "
                        "script's background.")},
        {option("bounces"),
         QStringLiteral("Path tracer: bounces of light always followed, 0 to 64 (default 3); "
                        "further ones by chance."),
         QStringLiteral("N")},
        {option("exposure"),
         QStringLiteral("Path tracer: brightness in stops, -20 to 20 (default 0)."),
         QStringLiteral("STOPS")},
        {option("denoise"),
         QStringLiteral("Path tracer: smooth the noise of few samples with an edge-aware "
                        "filter.")},
        {option("even-samples"),
         QStringLiteral("Path tracer: the same samples in every pixel, instead of more where "
                        "the picture is noisier and fewer where it is plain.")},
        {option("uneven-samples"),
         QStringLiteral("Path tracer: more samples where the picture is noisier and fewer "
                        "where it is plain (the default).")},
        {option("trace-seed"),
         QStringLiteral("Path tracer: seed of the sample pattern (default 0)."),
         QStringLiteral("N")},
    });
}

// A misspelt renderer just counts as not chosen here; readTraceOptions is where it becomes an
// error.
bool tracerChosen(const QCommandLineParser& parser) {
    return parser.value(option("renderer")) == QLatin1String("trace");
}

// Writes into `options` as it goes, so after an error they are partly filled and must not be used.
// The parser must also know the options samples and tile, which are asked for here but not added
// by addTraceOptions.
QString readTraceOptions(const QCommandLineParser& parser, bool picture, const QSize& size,
                         TraceOptions& options) {
    const QString renderer = parser.value(option("renderer"));
    if (renderer != QLatin1String("gl") && renderer != QLatin1String("trace"))
        return QStringLiteral("the renderer must be gl or trace, not '%1'.").arg(renderer);
    // isSet is false for a default value, so a run without a picture passes as long as --renderer
    // was not typed.
    if (!picture && parser.isSet(option("renderer")))
        return QStringLiteral("--renderer applies to pictures only (-o FILE.png).");
    options.enabled = renderer == QLatin1String("trace");
    for (const char* name : tracerOnly)
        if (parser.isSet(option(name)) && !options.enabled)
            return QStringLiteral("--%1 applies to the path tracer only (--renderer trace).")
                .arg(option(name));
    // With gl the settings keep their defaults, and the size limits below do not apply.
    if (!options.enabled)
        return QString();
    if (parser.isSet(option("samples")))
        return QStringLiteral("--samples sets the OpenGL antialiasing; the path tracer takes "
                              "--spp.");
    // Multiplied in 64 bits: 50000x50000 is 2500000000, more than a 32-bit int holds.
    if (qint64(size.width()) * size.height() > Trace::mostPixels)
        return QStringLiteral("a %1x%2 final picture is larger than the path tracer takes (%3 "
                              "million pixels); choose a smaller size.")
            .arg(size.width())
            .arg(size.height())
            .arg(Trace::mostPixels / 1000000);

    Trace::TraceSettings& s = options.settings;
    // `read` and `whole` return an empty text both for a good value and for an option not given;
    // in the second case `out` stays untouched.
    auto read = [&](const char* name, double low, double high, const QString& range,
                    double& out) -> QString {
        if (!parser.isSet(option(name)))
            return QString();
        if (!readNumber(parser.value(option(name)), low, high, out))
            return outOfRange(name, range, parser.value(option(name)));
        return QString();
    };
    // toInt refuses fractions and numbers too large for an int, so 2.5 is an error and is not
    // rounded.
    auto whole = [&](const char* name, int low, int high, int& out) -> QString {
        if (!parser.isSet(option(name)))
            return QString();
        bool ok = false;
        const int value = parser.value(option(name)).toInt(&ok);
        if (!ok || value < low || value > high)
            return outOfRange(name, QStringLiteral("%1 to %2").arg(low).arg(high),
                              parser.value(option(name)));
        out = value;
        return QString();
    };
    QString error;
    if (!(error = whole("spp", 1, Trace::mostSamples, options.samples)).isEmpty())
        return error;
    // The low end lies above zero because 0 seconds stands for no time limit. An --spp of 200
    // given beside a time stays as the cap; without it the cap rises to mostSamples.
    if (!(error = read("time", 0.001, longestTime,
                       QStringLiteral("0.001 to %1 seconds").arg(longestTime), options.seconds))
             .isEmpty())
        return error;
    // A time alone traces as many samples as fit in it.
    if (options.seconds > 0.0 && !parser.isSet(option("spp")))
        options.samples = Trace::mostSamples;
    if (!(error = whole("threads", 1, mostThreads, s.threads)).isEmpty())
        return error;
    if (!(error = read("sun-size", 0.0, 90.0, QStringLiteral("0 to 90 degrees"), s.sunSize))
             .isEmpty())
        return error;
    const QString strength = QStringLiteral("0 to %1").arg(strongest);
    if (!(error = read("sun-strength", 0.0, strongest, strength, s.sunStrength)).isEmpty())
        return error;
    if (!(error = read("sky-strength", 0.0, strongest, strength, s.skyStrength)).isEmpty())
        return error;
    if (!(error = whole("bounces", 0, Trace::mostBounces, s.bounces)).isEmpty())
        return error;
    if (!(error = read("exposure", -20.0, 20.0, QStringLiteral("-20 to 20 stops"), s.exposure))
             .isEmpty())
        return error;
    // Read apart from the others because the seed takes the full unsigned 32-bit range, which the
    // int in `whole` cannot hold.
    if (parser.isSet(option("trace-seed"))) {
        bool ok = false;
        s.seed = parser.value(option("trace-seed")).toUInt(&ok);
        if (!ok)
            return outOfRange("trace-seed", QStringLiteral("0 to 4294967295"),
                              parser.value(option("trace-seed")));
    }
    if (parser.isSet(option("sun"))) {
        const QStringList parts = parser.value(option("sun")).split(QLatin1Char(','));
        double x = 0.0, y = 0.0, z = 0.0;
        // The count is tested first because the reads after it index parts[0] to parts[2]. "1,2"
        // fails on the count, "1,,2" on its empty middle part, and "0,0,0" because it points
        // nowhere.
        if (parts.size() != 3 || !readNumber(parts[0], -strongest, strongest, x) ||
            !readNumber(parts[1], -strongest, strongest, y) ||
            !readNumber(parts[2], -strongest, strongest, z) || (x == 0.0 && y == 0.0 && z == 0.0))
            return QStringLiteral("the sun must be a direction X,Y,Z, not zero, not '%1'.")
                .arg(parser.value(option("sun")));
        s.sunDirection = {float(x), float(y), float(z)};
    }
    if (parser.isSet(option("sky"))) {
        const QString sky = parser.value(option("sky"));
        if (sky == QLatin1String("constant"))
            s.sky = Trace::Sky::Constant;
        else if (sky == QLatin1String("gradient"))
            s.sky = Trace::Sky::Gradient;
        else
            return QStringLiteral("the sky must be constant or gradient, not '%1'.").arg(sky);
    }
    // Unlike the values above, a flag that was not given is written too, as false.
    s.ground = parser.isSet(option("ground"));
    s.clay = parser.isSet(option("clay"));
    s.showSky = parser.isSet(option("show-sky"));
    s.denoise = parser.isSet(option("denoise"));
    if (parser.isSet(option("even-samples")) && parser.isSet(option("uneven-samples")))
        return QStringLiteral("--even-samples and --uneven-samples cannot be given together.");
    // --uneven-samples changes nothing by itself: it names the default.
    s.adaptive = !parser.isSet(option("even-samples"));
    // The filter reaches across a tile's edges, so tiles denoised apart would not join.
    if (s.denoise && parser.isSet(option("tile")))
        return QStringLiteral("--denoise filters the whole picture and cannot be used with "
                              "--tile.");
    if (s.denoise && qint64(size.width()) * size.height() > Trace::mostDenoisedPixels)
        return QStringLiteral("a %1x%2 picture is larger than the denoiser takes (%3 million "
                              "pixels); choose a smaller size or leave out --denoise.")
            .arg(size.width())
            .arg(size.height())
            .arg(Trace::mostDenoisedPixels / 1000000);
    return QString();
}

} // namespace Tesserin::Cli
