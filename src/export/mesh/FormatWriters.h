#pragma once
// The writer of each format. Each streams the scene to `out` through a ByteStream, fills the
// summary, and returns an empty string or the reason it could not write the scene.

#include "MeshFileWriter.h"

#include <QIODevice>

namespace Tesserin::Export::Mesh {

struct FormatTarget {
    const Scene::Scene& scene;
    const MeshExportOptions& options;
    UpAxis up; // the options' or the format's
    QIODevice& out;
    // The OBJ's material file and the name the OBJ refers to it by; unused by the others, and
    // null for an OBJ on standard output.
    QIODevice* companion = nullptr;
    QString companionName;
    MeshExportSummary& summary;
};

QString writeGltf(FormatTarget& target, bool binary);
QString writePly(FormatTarget& target);
QString writeObj(FormatTarget& target);
QString writeStl(FormatTarget& target);

// The reason every writer gives when its device refused the data.
QString deviceError(const QIODevice& device);

} // namespace Tesserin::Export::Mesh
