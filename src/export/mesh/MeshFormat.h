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

// The axis a mesh file takes as up. The scene's own up is y; a z-up file holds the scene
// turned a quarter turn about x (y becomes z, z becomes -y): a rotation, so that the
// handedness, the windings and the outward normals stay as they are.
enum class UpAxis { Y, Z };

// What the format's readers expect: z for PLY and STL (Blender's importers of both, and the
// slicers of 3D printers), y for glTF (its own convention) and OBJ.
UpAxis defaultUpAxis(MeshFormat format);

// "y" or "z" (case ignored), or none.
std::optional<UpAxis> upAxisNamed(const QString& name);

} // namespace Tesserin::Export::Mesh
