/*
 * Judges an output name by its text, and a picture file also by opening it on trial. Standard
 * output has its own path: it needs no extension, is labelled <stdout> and gets no file log lines.
 * Extensions are looked up through meshFormatForPath and hasPictureExtension, so a name counts as
 * a mesh or picture here by the same test those functions apply.
 */
#include "OutputChoice.h"

#include "PictureOptions.h"
#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>

using Tesserin::Base::Files::OutputFile;
using Tesserin::Base::Logging::logInfo;

namespace Tesserin::Cli {

std::optional<Export::Mesh::MeshFormat> meshFormatNamed(const QString& format) {
    // The name is looked up as an extension, so glb becomes mesh.glb. A dot is refused, because
    // a.glb would become mesh.a.glb, which also ends in .glb.
    if (format.isEmpty() || format.contains(QLatin1Char('.')))
        return std::nullopt;
    return Export::Mesh::meshFormatForPath(QStringLiteral("mesh.") + format);
}

bool outputWritable(const QString& output, QString& error) {
    if (OutputFile::writesInPlace(output))
        return true;
    OutputFile file(output);
    if (!file.open()) {
        error = file.errorString();
        return false;
    }
    file.cancelWriting();
    return true;
}

QString unknownOutputFormat(const QString& output) {
    if (output.isEmpty() || OutputFile::isStandardOutput(output))
        return QString();
    const QString extension = QFileInfo(output).suffix().toLower();
    if (extension.isEmpty() || extension == QLatin1String("txt") ||
        Export::Mesh::meshFormatForPath(output) || hasPictureExtension(output))
        return QString();
    QStringList pictures;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        pictures << QString::fromLatin1(format);
    // All four texts go into one arg call, which replaces in a single pass, so a %2 inside the
    // file name stays as typed.
    return QStringLiteral("cannot tell what to write to '%1': '.%2' names no format. Write a "
                          "picture (%3), a mesh (%4) or text (txt, or no extension), or give a "
                          "template with --template.")
        .arg(output, extension, pictures.join(QStringLiteral(", ")),
             Export::Mesh::meshExtensions().join(QStringLiteral(", ")));
}

QString outputLabel(const QString& output) {
    return OutputFile::isStandardOutput(output) ? QStringLiteral("<stdout>") : output;
}

void logWritingTo(const QString& output) {
    if (!OutputFile::isStandardOutput(output))
        logInfo(QStringLiteral("Writing to file: ") + QFileInfo(output).absoluteFilePath());
}

void logFileSaved(const QString& output) {
    if (!OutputFile::isStandardOutput(output))
        logInfo(QStringLiteral("File saved."));
}

} // namespace Tesserin::Cli
