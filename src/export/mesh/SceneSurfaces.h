#pragma once
// What the mesh writers see of a scene: every primitive as surfaces (quads and triangles with
// outward normals), line segments or points, taken from the scene's own geometry functions.
// All writers walk the scene through here, in build order, so they agree on every count.

#include "MeshFormat.h"

#include "scene/Geometry.h"
#include "scene/Scene.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tesserin::Export::Mesh {

using Scene::Kind;
using Scene::Quad;
using Scene::Rgba;
using Scene::Triangle;
using Tesserin::Base::Math::Float3;

// A set of kinds, one bit each.
using KindMask = unsigned;
constexpr KindMask maskOf(Kind kind) {
    return 1u << unsigned(kind);
}
constexpr KindMask surfaceKinds = maskOf(Kind::Box) | maskOf(Kind::Mesh) | maskOf(Kind::Sphere);
constexpr KindMask segmentKinds = maskOf(Kind::Line) | maskOf(Kind::Grid);
constexpr KindMask pointKinds = maskOf(Kind::Dot);
constexpr KindMask allKinds = surfaceKinds | segmentKinds | pointKinds;

// The six faces of a box and the four of a mesh band, turned round where the placement
// mirrors them, so that every normal points out of the solid and every face winds
// counter-clockwise seen from outside.
std::array<Quad, 6> outwardBoxQuads(const Scene::BoxRecord& box);
std::array<Quad, 4> outwardMeshQuads(const Scene::MeshRecord& mesh);

// A box as eight shared corners, for formats that draw faces without normals flat: corner i
// is the base plus dir1 if bit 0 of i is set, dir2 if bit 1, dir3 if bit 2. Its twelve
// triangles number the corners and wind outward as outwardBoxQuads does, mirrored or not.
struct SharedBox {
    std::array<Float3, 8> corners;
    const std::array<std::array<std::uint32_t, 3>, 12>& triangles;
};
// In the file's axes.
SharedBox sharedBox(const Scene::BoxRecord& box, UpAxis up);

struct Segment {
    Float3 from, to;
};
// The twelve edges of a grid cell.
std::array<Segment, 12> gridSegments(const Scene::GridRecord& grid);

const Rgba& colorOf(const Scene::Scene& scene, Kind kind, std::size_t index);

// Calls visit(kind, index) in build order for the primitives whose kind is in `kinds`; runs
// of other kinds are skipped without a call.
template <typename Visit>
void forEachPrimitive(const Scene::Scene& scene, KindMask kinds, Visit&& visit) {
    std::size_t next[Scene::kindCount] = {};
    for (const Scene::Run& run : scene.runs()) {
        std::size_t& index = next[int(run.kind)];
        if (!(kinds & maskOf(run.kind))) {
            index += run.count;
            continue;
        }
        for (std::uint32_t i = 0; i < run.count; ++i)
            visit(run.kind, index++);
    }
}

// A point or a direction of the scene in the file's axes (see UpAxis).
inline Float3 turned(const Float3& v, UpAxis up) {
    return up == UpAxis::Z ? Float3(v.x, -v.z, v.y) : v;
}
inline Quad turned(const Quad& q, UpAxis up) {
    if (up == UpAxis::Y)
        return q;
    return {turned(q.normal, up),
            {turned(q.vertices[0], up), turned(q.vertices[1], up), turned(q.vertices[2], up),
             turned(q.vertices[3], up)}};
}
inline Triangle turned(const Triangle& t, UpAxis up) {
    if (up == UpAxis::Y)
        return t;
    return {{turned(t.vertices[0], up), turned(t.vertices[1], up), turned(t.vertices[2], up)},
            {turned(t.normals[0], up), turned(t.normals[1], up), turned(t.normals[2], up)}};
}

// How the triangles of every sphere of one detail share their corners: the position and
// normal of a corner depend on its direction from the centre alone, so corners of one
// direction are one vertex, and the pattern is the same for every sphere.
struct SharedCorners {
    // Each distinct corner once, as the first place it is used: triangle * 3 + corner.
    std::vector<std::uint32_t> firstUse;
    // Each triangle as three numbers into firstUse, winding as the triangle does.
    std::vector<std::array<std::uint32_t, 3>> triangles;
};
SharedCorners sphereCorners(int sphereDetail);

// One sphere handed over with shared corners: its triangles and the pattern that joins them.
struct SharedSurface {
    const std::vector<Triangle>& triangles;
    const SharedCorners& corners;

    std::size_t vertexCount() const { return corners.firstUse.size(); }
    const Float3& position(std::size_t i) const {
        const std::uint32_t at = corners.firstUse[i];
        return triangles[at / 3].vertices[at % 3];
    }
    const Float3& normal(std::size_t i) const {
        const std::uint32_t at = corners.firstUse[i];
        return triangles[at / 3].normals[at % 3];
    }
};

// What every emission of one export shares: the spheres' detail and corner pattern, the
// file's up axis, and room for a sphere's triangles between calls, so that spheres allocate
// once per export.
struct Emission {
    Emission(int sphereDetail, UpAxis up)
        : sphereDetail(sphereDetail), up(up), sphere(sphereCorners(sphereDetail)) {}

    int sphereDetail;
    UpAxis up;
    SharedCorners sphere;
    std::vector<Triangle> scratch;
};

// Whether a sink takes a sphere as sink.shared(const SharedSurface&), as the indexed formats
// do; the others get its triangles one by one.
template <typename Sink, typename = void> struct TakesSharedSurface : std::false_type {};
template <typename Sink>
struct TakesSharedSurface<
    Sink, std::void_t<decltype(std::declval<Sink&>().shared(std::declval<const SharedSurface&>()))>>
    : std::true_type {};

// Sends one surface primitive, in the file's axes, to sink.quad(const Quad&), and a sphere
// to sink.shared(const SharedSurface&) or sink.triangle(const Triangle&).
template <typename Sink>
void emitSurface(const Scene::Scene& scene, Kind kind, std::size_t index, Emission& emission,
                 Sink& sink) {
    switch (kind) {
    case Kind::Box:
        for (const Quad& q : outwardBoxQuads(scene.boxes()[index]))
            sink.quad(turned(q, emission.up));
        break;
    case Kind::Mesh:
        for (const Quad& q : outwardMeshQuads(scene.meshes()[index]))
            sink.quad(turned(q, emission.up));
        break;
    case Kind::Sphere: {
        const Scene::SphereRecord& sphere = scene.spheres()[index];
        std::vector<Triangle>& triangles = emission.scratch;
        triangles.clear();
        Scene::appendSphereTriangles(triangles, sphere.center, sphere.radius,
                                     emission.sphereDetail);
        if (emission.up != UpAxis::Y)
            for (Triangle& t : triangles)
                t = turned(t, emission.up);
        if constexpr (TakesSharedSurface<Sink>::value) {
            sink.shared(SharedSurface{triangles, emission.sphere});
        } else {
            for (const Triangle& t : triangles)
                sink.triangle(t);
        }
        break;
    }
    default:
        break;
    }
}

// Sends one line or grid, in the file's axes, to sink.segment(const Segment&).
template <typename Sink>
void emitSegments(const Scene::Scene& scene, Kind kind, std::size_t index, const Emission& emission,
                  Sink& sink) {
    const UpAxis up = emission.up;
    if (kind == Kind::Line) {
        const Scene::LineRecord& line = scene.lines()[index];
        sink.segment(Segment{turned(line.from, up), turned(line.to, up)});
    } else if (kind == Kind::Grid) {
        for (const Segment& s : gridSegments(scene.grids()[index]))
            sink.segment(Segment{turned(s.from, up), turned(s.to, up)});
    }
}

// Sends any primitive to its sink: a dot to sink.point(const Float3&), a line or grid to
// sink.segment, a surface as emitSurface does.
template <typename Sink>
void emitPrimitive(const Scene::Scene& scene, Kind kind, std::size_t index, Emission& emission,
                   Sink& sink) {
    if (kind == Kind::Dot)
        sink.point(turned(scene.dots()[index].position, emission.up));
    else if (segmentKinds & maskOf(kind))
        emitSegments(scene, kind, index, emission, sink);
    else
        emitSurface(scene, kind, index, emission, sink);
}

// How much one primitive of `kind` becomes.
int trianglesOf(Kind kind, int sphereDetail);
int segmentsOf(Kind kind);

// Totals over the whole scene.
struct SceneTally {
    std::uint64_t triangles = 0;
    // As the indexed formats write them: 4 a quad, a sphere's shared corners.
    std::uint64_t surfaceVertices = 0;
    std::uint64_t segments = 0;
    std::uint64_t points = 0;
    std::uint64_t segmentPrimitives = 0; // lines and grids
};
SceneTally tally(const Scene::Scene& scene, const Emission& emission);

// The face normal of a triangle from its winding.
Float3 faceNormal(const Triangle& t);
// The normal of one half of a quad, the triangle of its corners i, j and k. A quad that bends
// (a twisted mesh band) has a different normal in each half; a flat one keeps the quad's
// normal in both, as does a half with no area.
Float3 halfNormal(const Quad& q, int i, int j, int k);

} // namespace Tesserin::Export::Mesh
