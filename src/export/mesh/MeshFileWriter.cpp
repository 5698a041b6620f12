/*
 * Runs one export from path to finished file. open checks the format and the destination and
 * creates the output, plus a material file for an OBJ that is not on standard output; write opens
 * if needed, hands both devices to the format's writer and commits them. Each failure goes through
 * fail, which records the reason and drops both outputs. The format writers never commit or
 * cancel; they only return a reason, where an empty string means success.
 */
#include "MeshFileWriter.h"

#include "FormatWriters.h"

#include "base/files/OutputFile.h"

#include <QDir>
#include <QFileInfo>

using Tesserin::Base::Files::OutputFile;

namespace Tesserin::Export::Mesh {

MeshFileWriter::MeshFileWriter(const QString& path, const MeshExportOptions& options)
    : path(path), format(meshFormatForPath(path)), options(options) {}

MeshFileWriter::MeshFileWriter(const QString& path, MeshFormat format,
                               const MeshExportOptions& options)
    : path(path), format(format), options(options) {}

MeshFileWriter::~MeshFileWriter() = default;

// Only the last extension is replaced, so "part.v2.obj" gets "part.v2.mtl" beside it.
QString MeshFileWriter::companionPath() const {
    if (format != MeshFormat::Obj || OutputFile::isStandardOutput(path))
        return QString();
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".mtl"));
}

// Cancels both files before releasing them, as a failure in one makes the other useless. The
// constant false lets callers fail and return in one statement.
bool MeshFileWriter::fail(const QString& reason) {
    failure = reason;
    if (output)
        output->cancelWriting();
    if (companion)
        companion->cancelWriting();
    output.reset();
    companion.reset();
    return false;
}

bool MeshFileWriter::open() {
    if (!format)
        return fail(QStringLiteral("the file name has no mesh extension (%1).")
                        .arg(meshExtensions().join(QStringLiteral(", "))));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder."));
    output = std::make_unique<OutputFile>(path);
    if (!output->open())
        return fail(output->errorString());
    if (!companionPath().isEmpty()) {
        companion = std::make_unique<OutputFile>(companionPath());
        if (!companion->open())
            return fail(companionPath() + QStringLiteral(": ") + companion->errorString());
    }
    return true;
}

bool MeshFileWriter::write(const Scene::Scene& scene) {
    // A held output means that open has already succeeded.
    if (!output && !open())
        return false;
    result = MeshExportSummary();
    FormatTarget target{scene,   options,         options.up.value_or(defaultUpAxis(*format)),
                        *output, companion.get(), QFileInfo(companionPath()).fileName(),
                        result};
    QString reason;
    switch (*format) {
    case MeshFormat::Glb:
        reason = writeGltf(target, true);
        break;
    case MeshFormat::Gltf:
        reason = writeGltf(target, false);
        break;
    case MeshFormat::Ply:
        reason = writePly(target);
        break;
    case MeshFormat::Obj:
        reason = writeObj(target);
        break;
    case MeshFormat::Stl:
        reason = writeStl(target);
        break;
    }
    if (!reason.isEmpty())
        return fail(reason);
    // The materials first: an OBJ in place always finds its MTL.
    if (companion && !companion->commit())
        return fail(companionPath() + QStringLiteral(": ") + companion->errorString());
    if (!output->commit())
        return fail(output->errorString());
    // Releasing the outputs makes a later write open the destination afresh.
    output.reset();
    companion.reset();
    return true;
}

QString summaryLine(const MeshExportSummary& summary) {
    return QStringLiteral("Exported %1 triangles, %2 line segments and %3 points.")
        .arg(summary.triangles)
        .arg(summary.segments)
        .arg(summary.points);
}

// Must not return an empty text, which the callers would take for success.
QString deviceError(const QIODevice& device) {
    const QString text = device.errorString();
    return text.isEmpty() ? QStringLiteral("the data could not be written.") : text;
}

} // namespace Tesserin::Export::Mesh
