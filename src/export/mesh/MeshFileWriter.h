#pragma once
// MeshFileWriter: writes a retained scene as a mesh file (glTF, PLY, OBJ with its MTL, STL),
// the format chosen by the file name's extension or given. The file is streamed from the
// scene, and it replaces an earlier file of that name only once it is complete: a failed
// export leaves no file and changes none. A FIFO, a device or standard output ("-") is
// written straight into.

#include "MeshFormat.h"

#include "scene/Geometry.h"
#include "scene/Scene.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace Tesserin::Base::Files {
class OutputFile;
}

namespace Tesserin::Export::Mesh {

struct MeshExportOptions {
    // Slices and stacks of a tessellated sphere; clamped to 3..240.
    int sphereDetail = Scene::viewSphereDetail;
    // The file's up axis; none takes the format's (defaultUpAxis).
    std::optional<UpAxis> up;
    // glTF only: opaque boxes that are a unit box scaled, rotated and moved become instances
    // of one box (EXT_mesh_gpu_instancing), required to read the file.
    bool instancing = false;
};

// What a successful export wrote, and what it had to leave out.
struct MeshExportSummary {
    std::uint64_t triangles = 0;
    std::uint64_t segments = 0;
    std::uint64_t points = 0;
    QStringList warnings;
};

class MeshFileWriter {
public:
    // `path` must have one of the mesh extensions (see meshFormatForPath).
    explicit MeshFileWriter(const QString& path, const MeshExportOptions& options = {});
    // Writes `format` whatever the name, as for standard output.
    MeshFileWriter(const QString& path, MeshFormat format, const MeshExportOptions& options = {});
    ~MeshFileWriter();
    MeshFileWriter(const MeshFileWriter&) = delete;
    MeshFileWriter& operator=(const MeshFileWriter&) = delete;

    // Opens the output (and the OBJ's material file) without touching an existing file, so
    // that an unwritable destination is found before a long build. False with error().
    bool open();
    // Writes `scene` and puts the file(s) in place; opens first if open() was not called.
    // False with error(): nothing is left behind.
    bool write(const Scene::Scene& scene);

    // Why open() or write() failed: the device's error text or a limit of the format.
    const QString& error() const { return failure; }
    const MeshExportSummary& summary() const { return result; }
    // The OBJ's material file, empty for the other formats and for an OBJ on standard output,
    // whose materials have nowhere to go.
    QString companionPath() const;

private:
    bool fail(const QString& reason);

    QString path;
    std::optional<MeshFormat> format;
    MeshExportOptions options;
    std::unique_ptr<Base::Files::OutputFile> output;
    std::unique_ptr<Base::Files::OutputFile> companion;
    QString failure;
    MeshExportSummary result;
};

// The log line for a finished export, e.g. "Exported 120 triangles, 0 line segments and 0
// points."
QString summaryLine(const MeshExportSummary& summary);

} // namespace Tesserin::Export::Mesh
