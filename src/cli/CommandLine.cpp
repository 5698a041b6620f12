/*
 * Turns the command's arguments into one run and its exit status. parseOptions either fills
 * Options or ends the command at once, for help, a version, a script taken out of a picture or a
 * usage error; run then gets the script text and sends it to the picture renderer, the mesh
 * exporter, or a build that fills a template, counts objects or only checks. Destinations are
 * tried before the slow work starts, and output is committed only after a successful build. Errors
 * go to standard error, so standard output carries only the result.
 */
#include "CommandLine.h"

#include "ErrorFormat.h"
#include "MeshOutput.h"
#include "OutputChoice.h"
#include "OutputSpool.h"
#include "PictureOptions.h"
#include "PictureRender.h"
#include "PictureSourceCommand.h"
#include "StandardStreams.h"
#include "base/exceptions/Exception.h"
#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"
#include "engine/build/ObjectCounter.h"
#include "engine/build/ScriptBuild.h"
#include "export/mesh/MeshFormat.h"
#include "export/picture/PictureMetadata.h"
#include "export/template/TemplateExporter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Files::OutputFile;
using Tesserin::Base::Logging::logInfo;

namespace Tesserin::Cli {

namespace {

// Scripts are small; the bound only keeps a wrong input (a device, a huge file) from
// exhausting memory.
constexpr qint64 maxScriptSize = 64 * 1024 * 1024;

// What one command line asks for: parseOptions fills it and run only reads it. An empty
// templateFile means no template and an empty output means standard output, which is why
// explicitly empty names are refused while parsing.
struct Options {
    QString script;
    // Set only by --rebuild. It takes the place of reading `script`, and its presence also tells
    // parseOptions that the picture has already been unpacked.
    std::optional<QString> scriptText; // the script itself, when a picture gave it
    QString scriptLabel;               // and the picture's name for messages
    QString templateFile;
    QString output;
    int seed = 1;
    int sphereDetail = 7;
    std::optional<Export::Mesh::UpAxis> up; // --up; otherwise the format's
    bool instancing = false;
    bool check = false;
    bool quiet = false;
    PictureOptions picture;
    std::optional<Export::Mesh::MeshFormat> meshFormat; // --format names a mesh format
};

// Encodes as UTF-8 whatever the locale, and flushes each line so that it is out before anything
// that follows, even when the stream is a buffered pipe or file.
void printLine(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void reportError(const QString& line) {
    printLine(stderr, line);
}

// Declared early because printScriptFrom, above its definition, writes through it.
bool writeText(QIODevice& device, const QString& text);

// Writes the script a picture carries to standard output, exactly as it was read, and what
// else the picture carries (its seed, how it was drawn) to standard error.
int printScriptFrom(const QString& picture) {
    Export::Picture::PictureSource source;
    QString error;
    if (!readPictureSource(picture, source, error)) {
        reportError(errorLine(pictureLabel(picture), error));
        return UsageError;
    }
    for (const auto& [key, text] : std::as_const(source.texts))
        printLine(stderr, key + QStringLiteral(": ") + text);
    // The script goes through OutputFile rather than printLine because a full disk or a failed
    // write must end in an error here. The three steps below stop at the first failure, so
    // errorString() still holds that step's reason.
    OutputFile standardOutput(QStringLiteral("-"));
    if (!standardOutput.open() || !writeText(standardOutput, source.script) ||
        !standardOutput.commit()) {
        reportError(
            errorLine(QStringLiteral("<stdout>"),
                      QStringLiteral("cannot write the output: ") + standardOutput.errorString()));
        return UsageError;
    }
    return Success;
}

// Either fills `options` or returns the exit status the command ends with at once.
// Every option of the command, on a fresh parser.
void addCommandOptions(QCommandLineParser& parser) {
    // This is a function of its own because --rebuild needs the same options twice: parseOptions
    // calls it for its parser and also passes it to rebuildArguments. An option added here is
    // therefore known in both places.
    parser.setApplicationDescription(
        QStringLiteral("Builds a Vornic script and writes it through a render template, as a "
                       "picture or as a mesh file, or counts its objects."));
    const QCommandLineOption templateOption(
        {QStringLiteral("t"), QStringLiteral("template")},
        QStringLiteral("Fill this .rendertemplate and write the text."), QStringLiteral("FILE"));
    // The default is given to the parser as text, so value() yields "1" when the option is absent
    // and parseOptions converts it without asking whether it was set. The sphere detail works the
    // same way.
    const QCommandLineOption seedOption({QStringLiteral("s"), QStringLiteral("seed")},
                                        QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write there instead of standard output (only after a successful build)."),
        QStringLiteral("FILE"));
    const QCommandLineOption checkOption(
        {QStringLiteral("c"), QStringLiteral("check")},
        QStringLiteral("Check the script without building it: its syntax, that every rule it "
                       "calls exists, and the names and values of its set commands."));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Do not echo log messages to standard "
                                                        "error."));
    const QCommandLineOption sphereDetailOption(
        QStringLiteral("sphere-detail"),
        QStringLiteral("Slices and stacks of each sphere in a mesh output (.glb, .gltf, .ply, "
                       ".obj, .stl): 3 to 240, default 7 as in the view."),
        QStringLiteral("N"), QStringLiteral("7"));
    // No parser default here, since the default depends on the mesh format; an absent option
    // leaves Options::up empty.
    const QCommandLineOption upOption(
        QStringLiteral("up"),
        QStringLiteral("The up axis of a mesh output, y or z: default z for .ply and .stl (as "
                       "Blender's importers and 3D-printing slicers read them), y for glTF and "
                       ".obj."),
        QStringLiteral("AXIS"));
    const QCommandLineOption instancingOption(
        QStringLiteral("instancing"),
        QStringLiteral("glTF output only: draw opaque boxes as instances of one unit box "
                       "(EXT_mesh_gpu_instancing, which the reader must support), a fraction "
                       "of the size."));
    parser.addOptions({templateOption, seedOption, outputOption, sphereDetailOption, upOption,
                       instancingOption, checkOption, quietOption});
    addPictureOptions(parser);
    addPictureSourceOptions(parser);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SCRIPT"),
                                 QStringLiteral("A .vn script, or - for standard input."));
}

// An empty result means that `options` is complete and the run may go on; a value is the exit
// status to end with, which is Success for help and version. The order of the checks matters: the
// modes that need no script come before the count of positional arguments, and the options that
// depend on others come after them.
std::optional<int> parseOptions(const QStringList& arguments, Options& options) {
    QCommandLineParser parser;
    addCommandOptions(parser);
    const QString templateOption = QStringLiteral("template");
    const QString seedOption = QStringLiteral("seed");
    const QString outputOption = QStringLiteral("output");
    const QString checkOption = QStringLiteral("check");
    const QString quietOption = QStringLiteral("quiet");
    const QString sphereDetailOption = QStringLiteral("sphere-detail");
    const QString upOption = QStringLiteral("up");
    const QString instancingOption = QStringLiteral("instancing");
    auto usage = [](const QString& message) {
        reportError(QStringLiteral("tesserin-cli: error: ") + message);
        reportError(QStringLiteral("Try 'tesserin-cli --help' for more information."));
        return std::optional<int>(UsageError);
    };
    // parse() is used rather than process(), which would print its own message and exit the
    // program. In return, help and version are not acted on by the parser and are handled by hand
    // below.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        printLine(stdout, parser.helpText().trimmed());
        return Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                              QCoreApplication::applicationVersion());
        return Success;
    }
    // Returns before the positional arguments are counted, so no SCRIPT is needed beside the
    // picture.
    if (parser.isSet(QStringLiteral("script-from")))
        return printScriptFrom(parser.value(QStringLiteral("script-from")));
    // The first pass only merges the picture's arguments with the given ones, then parses the
    // merged list by calling this function again. That second pass finds scriptText set and skips
    // this branch, so the recursion is one level deep even if --rebuild is still in the list. The
    // merged list goes through all the checks below, including the one for exactly one positional
    // argument.
    if (parser.isSet(QStringLiteral("rebuild")) && !options.scriptText) {
        // The picture's own options first, then those given beside it, which win.
        QStringList rebuilt;
        Export::Picture::PictureSource source;
        if (const std::optional<int> status =
                rebuildArguments(arguments, parser, addCommandOptions, rebuilt, source))
            return status;
        // Must be set before the nested call, as it is what stops that call from unpacking the
        // picture again.
        options.scriptText = source.script;
        options.scriptLabel = parser.value(QStringLiteral("rebuild"));
        if (const std::optional<int> status = parseOptions(rebuilt, options))
            return status;
        // Read after the nested parse, which fills options.picture from the merged arguments
        // first.
        if (!readTurntableFrame(source.drawing.turntableFrame, options.picture))
            return usage(QStringLiteral("the picture's turntable frame '%1' is not a frame K/N.")
                             .arg(source.drawing.turntableFrame));
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    // A lone "-" counts as a positional argument for Qt's parser, so standard input passes this
    // check like a file name.
    if (positional.size() != 1)
        return usage(positional.isEmpty() ? QStringLiteral("no script given.")
                                          : QStringLiteral("only one script can be given."));
    bool seedOk = false;
    // Any value that fits an int is accepted, negative ones included; text that is no number or is
    // out of range clears seedOk.
    options.seed = parser.value(seedOption).toInt(&seedOk);
    if (!seedOk)
        return usage(
            QStringLiteral("the seed must be an integer, not '%1'.").arg(parser.value(seedOption)));
    // seedOk is reused for this conversion; its result for the seed has already been acted on.
    options.sphereDetail = parser.value(sphereDetailOption).toInt(&seedOk);
    if (!seedOk || options.sphereDetail < 3 || options.sphereDetail > 240)
        return usage(QStringLiteral("the sphere detail must be an integer from 3 to 240, not '%1'.")
                         .arg(parser.value(sphereDetailOption)));
    if (parser.isSet(upOption)) {
        options.up = Export::Mesh::upAxisNamed(parser.value(upOption));
        if (!options.up)
            return usage(QStringLiteral("the up axis must be y or z, not '%1'.")
                             .arg(parser.value(upOption)));
    }
    options.script = positional.first();
    options.templateFile = parser.value(templateOption);
    options.output = parser.value(outputOption);
    options.check = parser.isSet(checkOption);
    options.quiet = parser.isSet(quietOption);
    // Without this, `-t ""` would look to run like no template at all and give an object count
    // instead of an error. The output name below has the same check, because an empty one would
    // send the result to standard output.
    if (parser.isSet(templateOption) && options.templateFile.isEmpty())
        return usage(QStringLiteral("the template file name is empty."));
    if (parser.isSet(outputOption) && options.output.isEmpty())
        return usage(QStringLiteral("the output file name is empty."));
    // Needs options.output, which is set above, and must precede the checks below, which ask
    // options.picture.isPicture().
    const QString pictureError =
        readPictureOptions(parser, options.output, parser.isSet(templateOption), options.picture);
    if (!pictureError.isEmpty())
        return usage(pictureError);
    if (parser.isSet(QStringLiteral("format")))
        options.meshFormat = meshFormatNamed(parser.value(QStringLiteral("format")).toLower());
    if (options.meshFormat && parser.isSet(templateOption))
        return usage(QStringLiteral("a template writes text, not a %1 mesh; leave out --format "
                                    "or --template.")
                         .arg(parser.value(QStringLiteral("format"))));
    // The file name is judged only where nothing else settles what is written: a template, a
    // check, a picture or an explicit mesh format each make its extension irrelevant here.
    if (!parser.isSet(templateOption) && !options.check && !options.picture.isPicture() &&
        !options.meshFormat) {
        const QString unknown = unknownOutputFormat(options.output);
        if (!unknown.isEmpty())
            return usage(unknown);
    }
    options.instancing = parser.isSet(instancingOption);
    if (options.instancing) {
        using Export::Mesh::MeshFormat;
        // An explicit --format outranks the extension. An output with no mesh format leaves this
        // empty, and an empty optional differs from both glTF values, so the test below refuses it
        // just as it refuses PLY.
        const std::optional<MeshFormat> format =
            options.meshFormat ? options.meshFormat
                               : Export::Mesh::meshFormatForPath(options.output);
        if (parser.isSet(templateOption) || options.picture.isPicture() ||
            (format != MeshFormat::Glb && format != MeshFormat::Gltf))
            return usage(QStringLiteral("--instancing needs a glTF output (.glb or .gltf)."));
    }
    return std::nullopt;
}

// Reads `device` to its end, or to one byte past `limit` so that the caller can tell an
// oversized input. A pipe hands its data over in pieces as the writer produces them, so this
// keeps reading until end of file rather than taking what the first read returns; the buffer
// grows with what arrives, never to the limit up front.
QByteArray readToEnd(QIODevice& device, qint64 limit) {
    // Each read asks for at most 64 KiB and never for more than one byte past the limit. With the
    // 64 MiB script limit, 1024 full pieces reach the limit exactly, the loop runs once more, and
    // a request for a single byte shows whether there is more.
    constexpr qint64 piece = 1 << 16;
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const qsizetype before = bytes.size();
        const qint64 wanted = std::min(piece, limit + 1 - before);
        bytes.resize(before + qsizetype(wanted));
        const qint64 got = device.read(bytes.data() + before, wanted);
        // Cuts the buffer back to what really arrived; a failed read returns -1, which counts as
        // zero bytes here.
        bytes.resize(before + qsizetype(std::max<qint64>(got, 0)));
        // End of file and a read error both stop the loop, and what came before is returned either
        // way, so the caller must look at the device's error state.
        if (got <= 0)
            break;
    }
    return bytes;
}

// Reads the whole script; on failure returns false with the reason in `error`.
bool readScript(const QString& name, QString& text, QString& error) {
    QFile file;
    bool opened = false;
    if (name == QLatin1String("-")) {
        // Asked before the descriptor is used, so that a closed input gets a message of its own.
        if (StandardStreams::inputClosed()) {
            error = QStringLiteral("cannot read the script: standard input is closed.");
            return false;
        }
        // Through the descriptor, whose reads wait for the writer, not the stream.
        opened = file.open(fileno(stdin), QIODevice::ReadOnly);
    } else if (QFileInfo(name).isDir()) {
        // Folders are turned away before opening, which gives a plain reason instead of whatever
        // the open or the first read would report.
        error = QStringLiteral("cannot read the script: it is a folder.");
        return false;
    } else {
        file.setFileName(name);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        error = QStringLiteral("cannot read the script: ") + file.errorString();
        return false;
    }
    const QByteArray bytes = readToEnd(file, maxScriptSize);
    // readToEnd returns partial data after an error, so this check is what keeps a half-read
    // script from being built.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read the script: ") + file.errorString();
        return false;
    }
    // Only the extra byte that readToEnd may fetch can make this true; a script of exactly 64 MiB
    // is accepted.
    if (bytes.size() > maxScriptSize) {
        error = QStringLiteral("cannot read the script: it is larger than %1 MiB.")
                    .arg(maxScriptSize / (1024 * 1024));
        return false;
    }
    // The decoder drops a leading byte order mark and turns malformed bytes into replacement
    // characters, so bad UTF-8 does not fail here but shows up in the script text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder(bytes);
    return true;
}

// Writes `text` as UTF-8 in slices, so that a large export is never held twice in memory.
bool writeText(QIODevice& device, const QString& text) {
    // One encoder serves all slices because it keeps state between calls. A slice is 1048576
    // UTF-16 units and may end between the two halves of a surrogate pair; the encoder holds the
    // first half back and completes the character with the next slice. A new encoder for each
    // slice would damage that character.
    QStringEncoder encoder(QStringEncoder::Utf8);
    constexpr qsizetype slice = 1 << 20;
    for (qsizetype at = 0; at < text.size(); at += slice) {
        const QByteArray bytes = encoder(QStringView(text).mid(at, slice));
        // Success means only that the device took the bytes. An OutputFile may still hold some of
        // them, so the caller has to commit() as well.
        if (device.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Copies the whole of `from`, read from its start, into `to`.
bool copyDevice(QIODevice& from, QIODevice& to) {
    // The export leaves the spool positioned at its end, so without this the copy would be empty.
    if (!from.seek(0))
        return false;
    QByteArray slice(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = from.read(slice.data(), slice.size());
        // False stands for a failed read as well as a failed write; run tells them apart by the
        // spool's own error state.
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (to.write(slice.constData(), got) != got)
            return false;
    }
}

// Works in a fixed order: get the script, hand pictures and meshes to their own functions, try the
// template and the destination, build, and only then publish the result. Until that last step a
// failure returns with a regular output file unchanged and nothing on standard output.
int run(const Options& options) {
    const bool fromStdin = options.script == QLatin1String("-");
    QString scriptName = fromStdin ? QStringLiteral("<stdin>") : options.script;

    QString text;
    QString error;
    // A script carried by a picture wins over the SCRIPT argument, and messages then name the
    // picture.
    if (options.scriptText) {
        text = *options.scriptText;
        scriptName = options.scriptLabel;
    } else if (!readScript(options.script, text, error)) {
        reportError(errorLine(scriptName, error));
        return UsageError;
    }

    // --check skips this branch and the mesh one, so a script is checked the same way whatever
    // output is asked for.
    if (options.picture.isPicture() && !options.check) {
        // The first name a run writes stands for the others: they share its folder.
        const PictureOptions& picture = options.picture;
        // A run over seeds starting at 5 tries the name for 5; other runs of many pictures, such
        // as turntables, try the name for 0. This finds an unwritable folder before any time goes
        // into rendering.
        const QString first =
            !picture.manyPictures()
                ? options.output
                : picture.outputNames.name(picture.seedRange ? picture.firstSeed : 0);
        if (!outputWritable(first, error)) {
            reportError(errorLine(first, QStringLiteral("cannot write the output: ") + error));
            return UsageError;
        }
        return renderPictures({options.script, scriptName, text, options.output, options.seed,
                               options.quiet, options.picture});
    }
    // A mesh is chosen by --format or, without it, by the output's extension. With a template, the
    // same extension is just a file name and text is written.
    if (!options.check && options.templateFile.isEmpty() &&
        (options.meshFormat || Export::Mesh::meshFormatForPath(options.output)))
        return exportMesh({scriptName, text, options.output, options.meshFormat, options.seed,
                           options.sphereDetail, options.up, options.instancing, options.quiet});
    // Text on standard output is what no -o writes.
    const QString output =
        OutputFile::isStandardOutput(options.output) ? QString() : options.output;

    // False under --check even when a template is named, so a check neither reads the template nor
    // opens an output, and uses the counting sink below.
    const bool useTemplate = !options.templateFile.isEmpty() && !options.check;
    if (useTemplate) {
        // Tried before the output is opened, so a missing template is reported first. The probe
        // only opens the file; the exporter reads it by name later.
        QFile probe(options.templateFile);
        QString reason;
        if (QFileInfo(options.templateFile).isDir())
            reason = QStringLiteral("it is a folder.");
        else if (!probe.open(QIODevice::ReadOnly))
            reason = probe.errorString();
        if (!reason.isEmpty()) {
            reportError(errorLine(options.templateFile,
                                  QStringLiteral("cannot read the template: ") + reason));
            return UsageError;
        }
    }

    // Opened before the build so that an unwritable destination fails at once; the file
    // itself only appears on commit.
    std::unique_ptr<OutputFile> outputFile;
    // From here on a null outputFile means standard output, or a check, which writes nothing.
    if (!output.isEmpty() && !options.check) {
        outputFile = std::make_unique<OutputFile>(output);
        if (!outputFile->open()) {
            reportError(errorLine(output, QStringLiteral("cannot write the output: ") +
                                              outputFile->errorString()));
            return UsageError;
        }
    }
    // A template export to standard output is spooled into a temporary file, so that a
    // failed build writes nothing there either, and no export is ever held in memory.
    std::unique_ptr<QTemporaryFile> spool;
    // The object count needs no spool: it is a short text made after the build has succeeded.
    if (useTemplate && !outputFile) {
        spool = std::make_unique<QTemporaryFile>();
        if (!spool->open()) {
            reportError(spoolErrorLine(spool->errorString()));
            return UsageError;
        }
    }
    // Null when objects are counted for standard output or the script is only checked; the pointer
    // is used only with a template, and then one of the two devices exists. Both are declared
    // before the exporter, so they outlive it.
    QIODevice* exportDevice = outputFile ? static_cast<QIODevice*>(outputFile.get()) : spool.get();

    // The same log lines as the window's template export.
    if (useTemplate)
        logInfo(QStringLiteral("Starting Template BuildSink: ") + options.output);
    Engine::logRandomSeed(options.seed);

    std::unique_ptr<Export::Template::TemplateExporter> templateRenderer;
    std::unique_ptr<Engine::ObjectCounter> countingRenderer;
    Engine::BuildSink* renderer = nullptr;
    if (useTemplate) {
        templateRenderer =
            std::make_unique<Export::Template::TemplateExporter>(options.templateFile);
        // A template with a mistake in it is reported with its line and column before the script
        // is built. Returning here drops the uncommitted output, so an existing file stays.
        if (const auto& problem = templateRenderer->readProblem()) {
            reportError(
                errorLine(options.templateFile, problem->line, problem->column, problem->message));
            return BuildFailed;
        }
        templateRenderer->setOutputDevice(exportDevice);
        renderer = templateRenderer.get();
    } else {
        countingRenderer = std::make_unique<Engine::ObjectCounter>();
        renderer = countingRenderer.get();
    }

    QString result;
    // Handlers are tried in order, so the two template exceptions stand before the general one.
    // The exit status follows the cause: an unwritable output is a UsageError, while a template
    // that cannot be filled, a script error or exhausted memory is BuildFailed.
    try {
        Engine::ScriptBuildRequest request;
        request.script = text;
        request.seed = options.seed;
        request.checkOnly = options.check;
        request.logsScriptSeed = true;
        Engine::buildScript(request, *renderer);
        // The output was never opened for a check, so there is nothing to write or commit.
        if (options.check)
            return Success;
        if (useTemplate && options.quiet) {
            // Left-out primitives are worth a word even when the log is not shown.
            for (const QString& warning : templateRenderer->omissions())
                reportError(warningLine(options.templateFile, warning));
        }
        if (!useTemplate)
            result = QStringLiteral("%1 objects\n").arg(countingRenderer->count());
    } catch (const Export::Template::TemplateError& e) {
        reportError(errorLine(options.templateFile, e.message()));
        return BuildFailed;
    } catch (const Export::Template::OutputError& e) {
        // The exporter knows only a device, so the message is chosen here: the user's file is
        // named if there is one, otherwise the temporary spool is at fault.
        reportError(outputFile ? errorLine(output, QStringLiteral("cannot write the output: ") +
                                                       e.message())
                               : spoolErrorLine(e.message()));
        return UsageError;
    } catch (const Exception& e) {
        for (const QString& line :
             errorLines(scriptName, text, e.position(), e.message(), e.hint()))
            reportError(line);
        return BuildFailed;
    } catch (const std::bad_alloc&) {
        reportError(errorLine(scriptName, QStringLiteral("out of memory; use 'set maxobjects' "
                                                         "to build fewer objects.")));
        return BuildFailed;
    }

    if (outputFile) {
        logInfo(QStringLiteral("Writing to file: ") + QFileInfo(output).absoluteFilePath());
        // A template export has already written its text to the file during the build, so only the
        // object count is written now. If that fails, commit() is not reached and a regular file
        // keeps its old content.
        if ((!useTemplate && !writeText(*outputFile, result)) || !outputFile->commit()) {
            reportError(errorLine(output, QStringLiteral("cannot write the output: ") +
                                              outputFile->errorString()));
            return UsageError;
        }
        logInfo(QStringLiteral("File saved."));
        logInfo(QStringLiteral("Done..."));
        return Success;
    }
    OutputFile standardOutput(QStringLiteral("-"));
    bool written = standardOutput.open();
    if (written)
        written =
            useTemplate ? copyDevice(*spool, standardOutput) : writeText(standardOutput, result);
    // Asked before the result of the copy: when reading the spool fails, standardOutput has no
    // error of its own and its message would give no reason. The spool exists whenever useTemplate
    // is true here, because a template with an output file has returned above.
    if (useTemplate && spool->error() != QFileDevice::NoError) {
        reportError(spoolErrorLine(spool->errorString()));
        return UsageError;
    }
    // The commit is part of the check because bytes still held by OutputFile are written only
    // then, and a full disk may show up no earlier.
    if (!written || !standardOutput.commit()) {
        reportError(
            errorLine(QStringLiteral("<stdout>"),
                      QStringLiteral("cannot write the output: ") + standardOutput.errorString()));
        return UsageError;
    }
    logInfo(QStringLiteral("Done..."));
    return Success;
}

} // namespace

// Parses first, then sets up logging, then runs; the exit status comes from whichever step ends
// the command.
int runCommandLine(const QStringList& arguments) {
    Options options;
    if (const std::optional<int> status = parseOptions(arguments, options))
        return *status;
    // Needs a function that does nothing, since passing an empty one would restore the default
    // channel. It silences only the log channel: registered loggers still get their messages, and
    // errors still appear because printLine writes them to standard error directly. The setting
    // stays in force after the run.
    if (options.quiet)
        Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
    return run(options);
}

} // namespace Tesserin::Cli
