#pragma once
// What the command-line builder's -o names: a picture, a mesh or text by its extension (or
// --format), and "-" for standard output whatever the format. A name whose extension names
// none of them is refused rather than filled with text.

#include "export/mesh/MeshFormat.h"

#include <QString>

#include <optional>

namespace Tesserin::Cli {

// The mesh format --format names (glb, gltf, ply, obj, stl; case ignored), if it names one.
std::optional<Export::Mesh::MeshFormat> meshFormatNamed(const QString& format);

// The usage error for an output that, without a template, is neither a picture nor a mesh nor
// text (.txt, no extension at all, or standard output); empty when it is one of them.
QString unknownOutputFormat(const QString& output);

// Whether the picture file `output` can be written, tried before any build so that a missing
// or read-only folder, or a folder given as the file, fails at once: the file is opened as it
// will be written and dropped, an old file staying as it was. Standard output, FIFOs and
// devices are written into only once, and are not tried. False with the system's reason.
bool outputWritable(const QString& output, QString& error);

// The output as error lines name it: "<stdout>" for standard output.
QString outputLabel(const QString& output);

// The log lines around writing a file; standard output is no file, and they are left out.
void logWritingTo(const QString& output);
void logFileSaved(const QString& output);

} // namespace Tesserin::Cli
