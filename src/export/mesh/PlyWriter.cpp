// Binary little-endian PLY: every vertex with its normal and RGBA colour, the surfaces as
// triangle faces, lines and grid edges as edges, and dots as vertices of their own. Vertices
// come in build order; faces and edges index them, and a sphere's faces share its vertices.

#include "ByteStream.h"
#include "FormatWriters.h"
#include "SceneSurfaces.h"
#include "VertexWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace Tesserin::Export::Mesh {

namespace {

struct Rgba8 {
    std::uint8_t rgba[4];
};

Rgba8 toBytes(const Rgba& color) {
    Rgba8 bytes;
    for (int i = 0; i < 4; ++i)
        bytes.rgba[i] = std::uint8_t(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
    return bytes;
}

#pragma pack(push, 1)
struct Face {
    std::uint8_t count = 3;
    std::uint32_t index[3];
};
#pragma pack(pop)
static_assert(sizeof(Face) == 13, "a PLY face is a count byte and three indices");

// Keeps the first vertex only.
struct FirstVertex {
    std::optional<Float3> position;
    void vertex(const Float3& p) {
        if (!position)
            position = p;
    }
    void quad(const Quad& q) { vertex(q.vertices[0]); }
    void triangle(const Triangle& t) { vertex(t.vertices[0]); }
    void shared(const SharedSurface& s) { vertex(s.position(0)); }
    void segment(const Segment& s) { vertex(s.from); }
    void point(const Float3& p) { vertex(p); }
};

// Writes the faces or the edges, each element of the file in its own pass.
struct FaceWriter {
    ByteStream& out;
    bool edges = false;
    std::uint64_t written = 0;

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (edges)
            return;
        out.put(Face{3, {a, b, c}});
        ++written;
    }
    void edge(std::uint32_t a, std::uint32_t b) {
        if (!edges)
            return;
        const std::uint32_t two[2] = {a, b};
        out.put(two);
        ++written;
    }
};

// Some readers skip white space after the header's last line, reading binary data that
// starts with such a byte one byte late. Where the first vertex's first byte is one, a spare
// vertex goes first, a few units in the last place beside it, referenced by no face.
std::optional<Float3> spareVertex(const Scene::Scene& scene, Emission& emission) {
    if (scene.runs().empty())
        return std::nullopt;
    FirstVertex first;
    emitPrimitive(scene, scene.runs().front().kind, 0, emission, first);
    auto leadingByte = [](float x) {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        return bytes[0];
    };
    auto isSpace = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    Float3 p = *first.position;
    if (!isSpace(leadingByte(p.x)))
        return std::nullopt;
    for (int step = 0; step < 8 && isSpace(leadingByte(p.x)); ++step)
        p.x = std::nextafter(p.x, std::numeric_limits<float>::infinity());
    return p;
}

} // namespace

QString writePly(FormatTarget& target) {
    const Scene::Scene& scene = target.scene;
    Emission emission(target.options.sphereDetail, target.up);
    const SceneTally counts = tally(scene, emission);
    const std::optional<Float3> spare = spareVertex(scene, emission);
    const std::uint64_t vertices =
        counts.surfaceVertices + 2 * counts.segments + counts.points + (spare ? 1 : 0);
    if (vertices > std::numeric_limits<std::uint32_t>::max())
        return QStringLiteral("the scene has more vertices than a PLY file can index.");

    ByteStream out(target.out);
    QByteArray header = "ply\nformat binary_little_endian 1.0\ncomment Tesserin export\n";
    header += "element vertex " + QByteArray::number(vertices) + "\n";
    for (const char* p : {"x", "y", "z", "nx", "ny", "nz"})
        header += QByteArray("property float ") + p + "\n";
    for (const char* p : {"red", "green", "blue", "alpha"})
        header += QByteArray("property uchar ") + p + "\n";
    header += "element face " + QByteArray::number(counts.triangles) + "\n";
    header += "property list uchar uint vertex_indices\n";
    if (counts.segments > 0) {
        header += "element edge " + QByteArray::number(counts.segments) + "\n";
        header += "property uint vertex1\nproperty uint vertex2\n";
    }
    header += "end_header\n";
    out.text(header);

    VertexWriter<Rgba8> sink{out, true};
    if (spare) {
        const Scene::Run& first = scene.runs().front();
        sink.color = toBytes(colorOf(scene, first.kind, 0));
        sink.vertex(*spare, Float3());
    }
    forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t index) {
        sink.color = toBytes(colorOf(scene, kind, index));
        emitPrimitive(scene, kind, index, emission, sink);
    });

    // The faces, then the edges (where there are any), numbered as the vertices were written.
    const std::uint32_t firstVertex = spare ? 1 : 0;
    std::uint64_t elements[2] = {};
    for (const bool edges : {false, true}) {
        if (edges && counts.segments == 0)
            break;
        FaceWriter faces{out, edges};
        VertexNumbering<FaceWriter> numbering{faces, firstVertex};
        forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t index) {
            emitPrimitive(scene, kind, index, emission, numbering);
        });
        elements[edges] = faces.written;
        if (numbering.next != vertices)
            return QStringLiteral("the vertices written differ from the header's count.");
    }
    if (elements[0] != counts.triangles || elements[1] != counts.segments)
        return QStringLiteral("the faces or edges written differ from the header's count.");
    if (!out.finish())
        return deviceError(target.out);

    target.summary.triangles = counts.triangles;
    target.summary.segments = counts.segments;
    target.summary.points = counts.points;
    return QString();
}

} // namespace Tesserin::Export::Mesh
