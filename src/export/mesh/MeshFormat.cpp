/*
 * Holds what is known of each format in one table and derives from it the extension lookup, the
 * list of extensions and the file dialog's filter. A format added to the table appears in all
 * three, but its up axis is decided separately in defaultUpAxis.
 */
#include "MeshFormat.h"

#include <QFileInfo>

namespace Tesserin::Export::Mesh {

namespace {

struct FormatName {
    MeshFormat format;
    const char* extension;
    const char* description;
};

// Extensions must be lower case, because the lookup lowers only the path's suffix.
constexpr FormatName formatNames[] = {
    {MeshFormat::Glb, "glb", "glTF binary"},
    {MeshFormat::Gltf, "gltf", "glTF with embedded data"},
    {MeshFormat::Ply, "ply", "PLY binary"},
    {MeshFormat::Obj, "obj", "Wavefront OBJ with MTL"},
    {MeshFormat::Stl, "stl", "STL binary, triangles only"},
};

} // namespace

std::optional<MeshFormat> meshFormatForPath(const QString& path) {
    // Only the part after the last dot counts: "a.b.GLB" gives "glb". A name without a dot gives
    // an empty suffix, which matches no entry.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatName& name : formatNames)
        if (suffix == QLatin1String(name.extension))
            return name.format;
    return std::nullopt;
}

QStringList meshExtensions() {
    QStringList extensions;
    for (const FormatName& name : formatNames)
        extensions << QString::fromLatin1(name.extension);
    return extensions;
}

QString meshFileFilter() {
    QStringList entries;
    QStringList patterns;
    for (const FormatName& name : formatNames) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(name.extension);
        // Gives, for example, "glTF binary (*.glb)".
        entries << QStringLiteral("%1 (%2)").arg(QLatin1String(name.description), pattern);
        patterns << pattern;
    }
    entries << QStringLiteral("All mesh files (%1)").arg(patterns.join(QLatin1Char(' ')));
    return entries.join(QStringLiteral(";;"));
}

UpAxis defaultUpAxis(MeshFormat format) {
    return format == MeshFormat::Ply || format == MeshFormat::Stl ? UpAxis::Z : UpAxis::Y;
}

std::optional<UpAxis> upAxisNamed(const QString& name) {
    const QString axis = name.toLower();
    if (axis == QLatin1String("y"))
        return UpAxis::Y;
    if (axis == QLatin1String("z"))
        return UpAxis::Z;
    return std::nullopt;
}

} // namespace Tesserin::Export::Mesh
