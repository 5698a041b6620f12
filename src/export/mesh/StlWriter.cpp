// Binary STL: an 80-byte header, the triangle count, then 50 bytes a triangle (face normal,
// three corners, an unused attribute). Lines, grids and dots have no place in it.

#include "ByteStream.h"
#include "FormatWriters.h"
#include "SceneSurfaces.h"

#include <limits>

namespace Tesserin::Export::Mesh {

namespace {

struct StlSink {
    ByteStream& out;

    void facet(const Float3& normal, const Float3& a, const Float3& b, const Float3& c) {
        out.putFloat3(normal);
        out.putFloat3(a);
        out.putFloat3(b);
        out.putFloat3(c);
        out.put(std::uint16_t(0));
    }
    void quad(const Quad& q) {
        facet(halfNormal(q, 0, 1, 2), q.vertices[0], q.vertices[1], q.vertices[2]);
        facet(halfNormal(q, 0, 2, 3), q.vertices[0], q.vertices[2], q.vertices[3]);
    }
    void triangle(const Triangle& t) {
        facet(faceNormal(t), t.vertices[0], t.vertices[1], t.vertices[2]);
    }
};

} // namespace

QString writeStl(FormatTarget& target) {
    Emission emission(target.options.sphereDetail, target.up);
    const SceneTally counts = tally(target.scene, emission);
    if (counts.triangles > std::numeric_limits<std::uint32_t>::max())
        return QStringLiteral("the scene has more triangles than an STL file can hold.");

    ByteStream out(target.out);
    // A binary STL must not start with "solid", which marks the text form.
    char header[80] = "Tesserin binary STL";
    out.write(header, sizeof header);
    out.put(std::uint32_t(counts.triangles));
    StlSink sink{out};
    forEachPrimitive(target.scene, surfaceKinds, [&](Kind kind, std::size_t index) {
        emitSurface(target.scene, kind, index, emission, sink);
    });
    if (!out.finish())
        return deviceError(target.out);

    target.summary.triangles = counts.triangles;
    const std::uint64_t leftOut = counts.segmentPrimitives + counts.points;
    if (leftOut == 1)
        target.summary.warnings << QStringLiteral("1 line, grid or dot was not exported: an STL "
                                                  "file holds triangles only.");
    else if (leftOut > 1)
        target.summary.warnings << QStringLiteral("%1 lines, grids and dots were not exported: "
                                                  "an STL file holds triangles only.")
                                       .arg(leftOut);
    return QString();
}

} // namespace Tesserin::Export::Mesh
