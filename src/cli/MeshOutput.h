#pragma once
// The command-line builder's mesh output: the script built into a retained scene and written
// as the mesh file its output name (.glb, .gltf, .ply, .obj, .stl) or --format asks for.

#include "export/mesh/MeshFormat.h"

#include <QString>

#include <optional>

namespace Tesserin::Cli {

struct MeshJob {
    QString scriptName; // as errors name it
    QString scriptText;
    QString output;                                 // "-" for standard output
    std::optional<Export::Mesh::MeshFormat> format; // given; otherwise the output's extension
    int seed = 1;
    int sphereDetail = 7;
    std::optional<Export::Mesh::UpAxis> up; // given; otherwise the format's
    bool instancing = false;                // glTF: opaque boxes as instances of one
    bool quiet = false; // warnings then still reach standard error, as warning lines
};

// Runs the build and the export; returns the exit status. The output file appears only after
// a successful build and a complete write.
int exportMesh(const MeshJob& job);

} // namespace Tesserin::Cli
