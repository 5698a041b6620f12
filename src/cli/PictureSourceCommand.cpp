/*
 * Reads the script, seed and drawing settings that a picture carries and turns them into an
 * argument list that draws the picture again. The options are added before parsing;
 * rebuildArguments then works on the parsed command line. It filters what was given, reads the
 * picture, checks the stored settings with a second parser, and only then fills the new list. The
 * name tables decide which options may come from the user and which from the picture. Input from a
 * pipe goes through a small device that waits for whole reads.
 */
#include "PictureSourceCommand.h"

#include "BatchParts.h"
#include "CommandLine.h"
#include "ErrorFormat.h"
#include "StandardStreams.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

namespace Tesserin::Cli {

namespace {

QString option(const char* name) {
    return QString::fromLatin1(name);
}

// The options given beside --rebuild: where the picture goes, and how finely it is drawn.
// The camera, view and renderer stay the picture's: with others it would be another picture.
const char* const rebuildOverrides[] = {"o",    "output",  "q",      "quiet", "s",    "seed",
                                        "size", "samples", "format", "spp",   "time", "threads"};
// The options a picture may carry: only how it is drawn, never a file to read or write.
const char* const storedOptions[] = {
    "size",     "samples",      "camera",  "view",         "camera-numbers", "renderer",
    "spp",      "time",         "threads", "ground",       "clay",           "sun",
    "sun-size", "sun-strength", "sky",     "sky-strength", "show-sky",       "bounces",
    "exposure", "trace-seed",   "tile",    "denoise",      "even-samples",   "uneven-samples"};
// QCommandLineParser::optionNames reports an option by the spelling used, so these tables need the
// short and the long name of an option alike.
const char* const flagOptions[] = {"q", "quiet"};

// Taking the table by reference to an array lets the compiler supply its length, so a table can
// grow without a count to update. The match is exact and case-sensitive.
template <size_t n> bool listed(const char* const (&names)[n], const QString& name) {
    for (const char* listedName : names)
        if (name == QLatin1String(listedName))
            return true;
    return false;
}

// The parser reports names without dashes; this puts them back: "o" becomes "-o", "size" becomes
// "--size".
QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Returns the status as an optional so that rebuildArguments can leave with `return usage(...)`; a
// value there means stop, an empty optional means go on.
std::optional<int> usage(const QString& message) {
    printErrorLine(QStringLiteral("tesserin-cli: error: ") + message);
    printErrorLine(QStringLiteral("Try 'tesserin-cli --help' for more information."));
    return UsageError;
}

// Reads a pipe in whole pieces: each read waits until it has all it asked for or the input
// ends, so the picture's chunks read from standard input as from a file, one at a time.
class WholeReads : public QIODevice {
public:
    // Unbuffered matters here: with a buffer, QIODevice would ask for a whole buffer at a time,
    // and readData would wait for bytes that nobody has requested yet. `from` is only referenced,
    // so it must be open and outlive this device.
    explicit WholeReads(QIODevice& from) : from(from) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 most) override {
        qint64 got = 0;
        while (got < most) {
            const qint64 piece = from.read(data + got, most - got);
            // Bytes already copied are handed over before a failure is reported: of 8 asked, 5
            // read and then an error gives 5, while an error at once gives -1.
            if (piece < 0)
                return got > 0 ? got : -1;
            // Zero is taken as the end of the input; without this the loop would never finish on a
            // short one.
            if (piece == 0)
                break;
            got += piece;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& from;
};

} // namespace

void addPictureSourceOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {option("script-from"),
         QStringLiteral("Print the script a picture made by tesserin carries, and stop; its seed "
                        "and settings go to standard error. - reads the picture from standard "
                        "input."),
         QStringLiteral("PICTURE")},
        {option("rebuild"),
         QStringLiteral("Draw a picture made by tesserin again from its script, seed, size, "
                        "samples, camera and renderer (-o names the new picture); -q, --seed, "
                        "--size, --samples, --format, --spp, --time and --threads given beside "
                        "it take the place of the stored ones."),
         QStringLiteral("PICTURE")},
    });
}

QString pictureLabel(const QString& picture) {
    return picture == QLatin1String("-") ? QStringLiteral("<stdin>") : picture;
}

bool readPictureSource(const QString& picture, Export::Picture::PictureSource& source,
                       QString& error) {
    if (picture != QLatin1String("-"))
        return Export::Picture::readSource(picture, source, error);
    if (StandardStreams::inputClosed()) {
        error = QStringLiteral("cannot read the picture: standard input is closed.");
        return false;
    }
    QFile input;
    // Opened from a descriptor without AutoCloseHandle, the QFile leaves standard input open when
    // it is destroyed.
    if (!input.open(fileno(stdin), QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the picture: ") + input.errorString();
        return false;
    }
    WholeReads whole(input);
    return Export::Picture::readSource(whole, source, error);
}

// `rebuilt` is assigned only once every check has passed, but `source` may already be filled when
// a status is returned. The first of `arguments` must be the program name.
std::optional<int> rebuildArguments(const QStringList& arguments, const QCommandLineParser& parser,
                                    void (*addOptions)(QCommandLineParser&), QStringList& rebuilt,
                                    Export::Picture::PictureSource& source) {
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("--rebuild takes the script from the picture; give no "
                                    "script."));
    QStringList given;
    for (const QString& name : parser.optionNames()) {
        // Each spelling is kept once, because values() below returns all values of an option
        // together; a repeated --size would otherwise be copied twice over.
        if (name == QLatin1String("rebuild") || given.contains(name))
            continue;
        if (!listed(rebuildOverrides, name))
            return usage(QStringLiteral("%1 cannot be given with --rebuild; beside it only -o, "
                                        "-q, --seed, --size, --samples, --format, --spp, --time "
                                        "and --threads may be.")
                             .arg(dashed(name)));
        given << name;
    }
    if (!parser.isSet(option("output")))
        return usage(QStringLiteral("--rebuild needs an output picture (-o FILE)."));

    const QString picture = parser.value(option("rebuild"));
    QString error;
    if (!readPictureSource(picture, source, error)) {
        printErrorLine(errorLine(pictureLabel(picture), error));
        return UsageError;
    }
    const Export::Picture::DrawingNote& drawing = source.drawing;
    if (drawing.settings.isEmpty()) {
        printErrorLine(errorLine(
            pictureLabel(picture),
            QStringLiteral("the picture carries no settings to draw it again from (no "
                           "Picture-Settings text): an older tesserin or another program made "
                           "it; --script-from gives its script.")));
        return UsageError;
    }
    // Settings are split at spaces, so a stored value cannot contain one. Empty parts are dropped
    // because an empty argument would count as positional and fail the check below.
    QStringList stored = drawing.settings.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!drawing.renderer.name.isEmpty()) {
        QStringList tracer = drawing.renderer.settings.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Traced before the tracer shared out its samples by noise: every pixel took alike.
        if (drawing.renderer.name == QLatin1String("trace") &&
            !tracer.contains(QLatin1String("--uneven-samples")) &&
            !tracer.contains(QLatin1String("--even-samples")))
            tracer << QStringLiteral("--even-samples");
        stored << tracer;
    }
    // Outside input: it may choose how the picture is drawn, nothing more.
    QCommandLineParser check;
    addOptions(check);
    // parse() skips the first argument as the program name, and unlike process() it reports a bad
    // option by returning false instead of ending the program. A stray word is refused too, since
    // it would stand as a script name.
    bool sound = check.parse(QStringList{arguments.value(0)} + stored) &&
                 check.positionalArguments().isEmpty();
    // Parsing alone is not enough: a stored "--output x" can be a valid option of the command, yet
    // it is not in storedOptions and so is refused.
    for (const QString& name : check.optionNames())
        sound = sound && listed(storedOptions, name);
    if (!sound) {
        printErrorLine(errorLine(pictureLabel(picture),
                                 QStringLiteral("the picture's settings '%1' are not options "
                                                "that draw a picture.")
                                     .arg(stored.join(QLatin1Char(' ')))));
        return UsageError;
    }

    // The order settles conflicts: QCommandLineParser::value returns the last value. With
    // "--samples 4" stored and --samples 8 given, the list holds both and 8 wins; a given --seed
    // follows the stored seed in the same way.
    rebuilt = QStringList{arguments.value(0)} + stored;
    if (source.seed)
        rebuilt << QStringLiteral("--seed") << QString::number(*source.seed);
    for (const QString& name : std::as_const(given)) {
        // A flag has no values, so the loop below would drop it without a trace.
        if (listed(flagOptions, name)) {
            rebuilt << dashed(name);
            continue;
        }
        for (const QString& value : parser.values(name))
            rebuilt << dashed(name) << value;
    }
    rebuilt << QStringLiteral("-");
    return std::nullopt;
}

bool readTurntableFrame(const QString& text, PictureOptions& options) {
    if (text.isEmpty())
        return true;
    int index = 0;
    int count = 0;
    if (!readIndexOfCount(text, index, count))
        return false;
    // Frames count from 0, as writePicture notes them: "35/36" is the last of 36 and "36/36" is
    // refused.
    if (count < 1 || count > 100000 || index >= count)
        return false;
    // Set only after the checks, so a refused text leaves `options` as it was. The count is kept
    // beside the index because the angle depends on both: 9/36 is a quarter turn. frameToOutput
    // makes manyPictures() false for this lone frame, so it is written under the output name.
    options.turntableFrames = count;
    options.frame = index;
    options.frameToOutput = true;
    return true;
}

} // namespace Tesserin::Cli
