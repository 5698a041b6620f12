// Wavefront OBJ with its MTL: vertices, normals and faces per primitive, lines as `l`, dots
// as `p`, faces, lines and points in objects (`o`) of their own (one each), and one material per
// distinct colour and alpha, switched with `usemtl` whenever the colour changes. The materials are
// collected while the OBJ streams and written afterwards.

#include "ByteStream.h"
#include "FormatWriters.h"
#include "SceneSurfaces.h"
#include "base/colour/ColorUtils.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Tesserin::Export::Mesh {

namespace {

struct ColorHash {
    std::size_t operator()(const Rgba& c) const {
        std::size_t h = 0;
        for (float v : c) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};

// A material's colour is linear, as physically based renderers (Blender's among them) read
// Kd: the sRGB colour the window shows, decoded, as glTF's vertex colours are. Its values lie
// from 0 to 1, as glTF and PLY clamp them; a scene colour may lie beyond (a brightness past 1).
Rgba materialColor(const Rgba& color) {
    return {Base::ColorUtils::linearFromSrgb(color[0]), Base::ColorUtils::linearFromSrgb(color[1]),
            Base::ColorUtils::linearFromSrgb(color[2]), std::clamp(color[3], 0.0f, 1.0f)};
}

// The materials in order of first use, one per distinct colour written; material n is named
// "colorN".
class Materials {
public:
    std::size_t indexOf(const Rgba& sceneColor) {
        const Rgba color = materialColor(sceneColor);
        const auto [at, added] = index.emplace(color, colors.size() + 1);
        if (added)
            colors.push_back(color);
        return at->second;
    }
    const std::vector<Rgba>& all() const { return colors; }

private:
    std::unordered_map<Rgba, std::size_t, ColorHash> index;
    std::vector<Rgba> colors;
};

// What an OBJ object holds: readers such as three.js make one mesh, line set or point cloud
// of each object, so faces, lines and points never share one.
enum class Element { None, Surfaces, Lines, Points };

Element elementOf(Kind kind) {
    switch (kind) {
    case Kind::Line:
    case Kind::Grid:
        return Element::Lines;
    case Kind::Dot:
        return Element::Points;
    default:
        return Element::Surfaces;
    }
}

class ObjSink {
public:
    explicit ObjSink(ByteStream& out) : out(out) {}

    // Starts an object of its own whenever the kind of element changes; the material is
    // named again in it.
    void startObject(Element element) {
        if (element == currentElement)
            return;
        currentElement = element;
        current = 0;
        out.text(element == Element::Surfaces ? "o Tesserin_surfaces\n"
                 : element == Element::Lines  ? "o Tesserin_lines\n"
                                              : "o Tesserin_points\n");
    }
    void useMaterial(std::size_t material) {
        if (material == current)
            return;
        current = material;
        out.text("usemtl color");
        out.number(std::uint64_t(material));
        out.text("\n");
    }
    void quad(const Quad& q) {
        for (const Float3& v : q.vertices)
            vertex(v);
        normal(q.normal);
        face(vertices - 3, vertices - 2, vertices - 1, normals);
        face(vertices - 3, vertices - 1, vertices, normals);
    }
    void triangle(const Triangle& t) {
        for (int i = 0; i < 3; ++i) {
            vertex(t.vertices[i]);
            normal(t.normals[i]);
        }
        out.text("f ");
        for (int i = 2; i >= 0; --i) {
            reference(vertices - std::uint64_t(i), normals - std::uint64_t(i));
            out.text(i > 0 ? " " : "\n");
        }
    }
    // A sphere's triangles share their corners, each one vertex and one normal.
    void shared(const SharedSurface& s) {
        for (std::size_t i = 0; i < s.vertexCount(); ++i) {
            vertex(s.position(i));
            normal(s.normal(i));
        }
        const std::uint64_t firstVertex = vertices + 1 - s.vertexCount();
        const std::uint64_t firstNormal = normals + 1 - s.vertexCount();
        for (const std::array<std::uint32_t, 3>& t : s.corners.triangles) {
            out.text("f ");
            for (std::size_t k = 0; k < 3; ++k) {
                reference(firstVertex + t[k], firstNormal + t[k]);
                out.text(k < 2 ? " " : "\n");
            }
        }
    }
    void segment(const Segment& s) {
        vertex(s.from);
        vertex(s.to);
        element("l ", {vertices - 1, vertices});
    }
    void point(const Float3& p) {
        vertex(p);
        element("p ", {vertices});
    }
    // A grid shares its eight corners among its twelve edges.
    void grid(const Scene::GridRecord& g, UpAxis up) {
        const Float3 &d1 = g.dir1, &d2 = g.dir2, &d3 = g.dir3;
        const Float3 corners[8] = {g.base,           g.base + d1,          g.base + d2,
                                   g.base + d1 + d2, g.base + d3,          g.base + d1 + d3,
                                   g.base + d2 + d3, g.base + d1 + d2 + d3};
        for (const Float3& c : corners)
            vertex(turned(c, up));
        const std::uint64_t first = vertices - 7;
        static constexpr int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                             {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges)
            element("l ", {first + std::uint64_t(e[0]), first + std::uint64_t(e[1])});
    }

private:
    void triple(const char* tag, const Float3& v) {
        out.text(tag);
        out.number(v.x);
        out.text(" ");
        out.number(v.y);
        out.text(" ");
        out.number(v.z);
        out.text("\n");
    }
    void vertex(const Float3& v) {
        triple("v ", v);
        ++vertices;
    }
    void normal(const Float3& n) {
        triple("vn ", n);
        ++normals;
    }
    void reference(std::uint64_t v, std::uint64_t n) {
        out.number(v);
        out.text("//");
        out.number(n);
    }
    void face(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t n) {
        out.text("f ");
        reference(a, n);
        out.text(" ");
        reference(b, n);
        out.text(" ");
        reference(c, n);
        out.text("\n");
    }
    void element(const char* tag, std::initializer_list<std::uint64_t> indices) {
        out.text(tag);
        bool first = true;
        for (std::uint64_t i : indices) {
            if (!first)
                out.text(" ");
            out.number(i);
            first = false;
        }
        out.text("\n");
    }

    ByteStream& out;
    Element currentElement = Element::None;
    std::size_t current = 0;
    std::uint64_t vertices = 0; // OBJ counts from 1: the last one written
    std::uint64_t normals = 0;
};

void writeMaterial(ByteStream& out, std::size_t number, const Rgba& c) {
    out.text("newmtl color");
    out.number(std::uint64_t(number));
    for (const char* tag : {"\nKa ", "\nKd "}) {
        out.text(tag);
        out.number(c[0]);
        out.text(" ");
        out.number(c[1]);
        out.text(" ");
        out.number(c[2]);
    }
    // The view's specular highlight and shininess.
    out.text("\nKs 0.3 0.3 0.3\nNs 127\nd ");
    out.number(c[3]);
    out.text("\nillum 2\n\n");
}

} // namespace

QString writeObj(FormatTarget& target) {
    const Scene::Scene& scene = target.scene;
    ByteStream out(target.out);
    out.text("# Tesserin export\n");
    if (target.companion) {
        out.text("mtllib ");
        out.text(target.companionName.toUtf8());
        out.text("\n");
    }
    Materials materials;
    ObjSink sink(out);
    Emission emission(target.options.sphereDetail, target.up);
    // One pass for each element, so that each object is started once: readers make a new
    // object of every `o`, and a build that interleaves boxes and lines would otherwise
    // become hundreds of them.
    for (const KindMask kinds : {surfaceKinds, segmentKinds, pointKinds})
        forEachPrimitive(scene, kinds, [&](Kind kind, std::size_t index) {
            sink.startObject(elementOf(kind));
            sink.useMaterial(materials.indexOf(colorOf(scene, kind, index)));
            if (kind == Kind::Grid)
                sink.grid(scene.grids()[index], emission.up);
            else
                emitPrimitive(scene, kind, index, emission, sink);
        });
    if (!out.finish())
        return deviceError(target.out);

    if (target.companion) {
        ByteStream mtl(*target.companion);
        mtl.text("# Tesserin export: one material per colour and alpha\n"
                 "# Ka and Kd are linear RGB (the window's sRGB colours decoded), as Blender "
                 "reads them\n\n");
        for (std::size_t i = 0; i < materials.all().size(); ++i)
            writeMaterial(mtl, i + 1, materials.all()[i]);
        if (!mtl.finish())
            return deviceError(*target.companion);
    } else {
        target.summary.warnings << QStringLiteral("the colours were not exported: an OBJ on "
                                                  "standard output has no material file.");
    }

    const SceneTally counts = tally(scene, emission);
    target.summary.triangles = counts.triangles;
    target.summary.segments = counts.segments;
    target.summary.points = counts.points;
    return QString();
}

} // namespace Tesserin::Export::Mesh
