#pragma once
// The mesh file formats the writers know, told apart by the file name's extension.

#include <QString>
#include <QStringList>

#include <optional>

namespace Tesserin::Export::Mesh {

enum class MeshFormat { Glb, Gltf, Ply, Obj, Stl };

// The format for `path`'s extension (case ignored), or none when it is not a mesh format.
std::optional<MeshFormat> meshFormatForPath(const QString& path);

// The extensions, lower case and without the dot, in the order the file dialog lists them.
QStringList meshExtensions();

// The file dialog's filter: one entry per format, then all of them together.
QString meshFileFilter();

} // namespace Tesserin::Export::Mesh
