// Binary little-endian PLY: every vertex with its normal and RGBA colour, the surfaces as
// triangle faces, lines and grid edges as edges, and dots as vertices of their own. Vertices
// come in build order; faces and edges index them.

#include "ByteStream.h"
#include "FormatWriters.h"
#include "SceneSurfaces.h"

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

// Turns quads, triangles and segments into the vertices of Derived::vertex(position, normal).
template <typename Derived> struct VertexShapes {
    void quad(const Quad& q) {
        for (const Float3& v : q.vertices)
            self().vertex(v, q.normal);
    }
    void triangle(const Triangle& t) {
        for (int i = 0; i < 3; ++i)
            self().vertex(t.vertices[i], t.normals[i]);
    }
    // Lines and dots have no surface; their normal is zero.
    void segment(const Segment& s) {
        self().vertex(s.from, Float3());
        self().vertex(s.to, Float3());
    }
    void point(const Float3& p) { self().vertex(p, Float3()); }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

struct VertexSink : VertexShapes<VertexSink> {
    VertexSink(ByteStream& out) : out(out) {}
    void vertex(const Float3& p, const Float3& n) {
        out.putFloat3(p);
        out.putFloat3(n);
        out.put(color);
    }

    ByteStream& out;
    Rgba8 color{};
};

#pragma pack(push, 1)
struct Face {
    std::uint8_t count = 3;
    std::uint32_t index[3];
};
#pragma pack(pop)
static_assert(sizeof(Face) == 13, "a PLY face is a count byte and three indices");

// Keeps the first vertex only.
struct FirstVertex : VertexShapes<FirstVertex> {
    std::optional<Float3> position;
    void vertex(const Float3& p, const Float3&) {
        if (!position)
            position = p;
    }
};

// Some readers skip white space after the header's last line, reading binary data that
// starts with such a byte one byte late. Where the first vertex's first byte is one, a spare
// vertex goes first, a few units in the last place beside it, referenced by no face.
std::optional<Float3> spareVertex(const Scene::Scene& scene, int detail) {
    if (scene.runs().empty())
        return std::nullopt;
    FirstVertex first;
    std::vector<Triangle> scratch;
    emitPrimitive(scene, scene.runs().front().kind, 0, detail, scratch, first);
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
    const int detail = target.options.sphereDetail;
    const SceneTally counts = tally(scene, detail);
    const std::optional<Float3> spare = spareVertex(scene, detail);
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

    VertexSink sink(out);
    if (spare) {
        const Scene::Run& first = scene.runs().front();
        sink.color = toBytes(colorOf(scene, first.kind, 0));
        sink.vertex(*spare, Float3());
    }
    std::vector<Triangle> scratch;
    forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t index) {
        sink.color = toBytes(colorOf(scene, kind, index));
        emitPrimitive(scene, kind, index, detail, scratch, sink);
    });

    // The faces and edges follow the vertices in the same order; only the counts matter.
    const std::uint32_t firstVertex = spare ? 1 : 0;
    std::uint32_t next = firstVertex;
    forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t) {
        if (kind == Kind::Sphere) {
            for (int i = trianglesOf(kind, detail); i > 0; --i, next += 3)
                out.put(Face{3, {next, next + 1, next + 2}});
        } else if (kind == Kind::Box || kind == Kind::Mesh) {
            for (int i = trianglesOf(kind, detail) / 2; i > 0; --i, next += 4) {
                out.put(Face{3, {next, next + 1, next + 2}});
                out.put(Face{3, {next, next + 2, next + 3}});
            }
        } else {
            next += kind == Kind::Dot ? 1 : 2 * segmentsOf(kind);
        }
    });
    next = firstVertex;
    forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t) {
        if (kind == Kind::Line || kind == Kind::Grid) {
            for (int i = segmentsOf(kind); i > 0; --i, next += 2) {
                const std::uint32_t edge[2] = {next, next + 1};
                out.put(edge);
            }
        } else {
            next += kind == Kind::Dot ? 1 : std::uint32_t(surfaceVerticesOf(kind, detail));
        }
    });
    if (!out.finish())
        return deviceError(target.out);

    target.summary.triangles = counts.triangles;
    target.summary.segments = counts.segments;
    target.summary.points = counts.points;
    return QString();
}

} // namespace Tesserin::Export::Mesh
