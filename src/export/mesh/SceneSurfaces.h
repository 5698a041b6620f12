#pragma once
// What the mesh writers see of a scene: every primitive as surfaces (quads and triangles with
// outward normals), line segments or points, taken from the scene's own geometry functions.
// All writers walk the scene through here, in build order, so they agree on every count.

#include "scene/Geometry.h"
#include "scene/Scene.h"

#include <array>
#include <cstdint>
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

// Sends one surface primitive to sink.quad(const Quad&) or sink.triangle(const Triangle&).
// `scratch` holds a sphere's triangles between calls, so spheres allocate once per export.
template <typename Sink>
void emitSurface(const Scene::Scene& scene, Kind kind, std::size_t index, int sphereDetail,
                 std::vector<Triangle>& scratch, Sink& sink) {
    switch (kind) {
    case Kind::Box:
        for (const Quad& q : outwardBoxQuads(scene.boxes()[index]))
            sink.quad(q);
        break;
    case Kind::Mesh:
        for (const Quad& q : outwardMeshQuads(scene.meshes()[index]))
            sink.quad(q);
        break;
    case Kind::Sphere: {
        const Scene::SphereRecord& sphere = scene.spheres()[index];
        scratch.clear();
        Scene::appendSphereTriangles(scratch, sphere.center, sphere.radius, sphereDetail);
        for (const Triangle& t : scratch)
            sink.triangle(t);
        break;
    }
    default:
        break;
    }
}

// Sends one line or grid to sink.segment(const Segment&).
template <typename Sink>
void emitSegments(const Scene::Scene& scene, Kind kind, std::size_t index, Sink& sink) {
    if (kind == Kind::Line) {
        const Scene::LineRecord& line = scene.lines()[index];
        sink.segment(Segment{line.from, line.to});
    } else if (kind == Kind::Grid) {
        for (const Segment& s : gridSegments(scene.grids()[index]))
            sink.segment(s);
    }
}

// Sends any primitive to its sink: a dot to sink.point(const Float3&), a line or grid to
// sink.segment, a surface to sink.quad or sink.triangle.
template <typename Sink>
void emitPrimitive(const Scene::Scene& scene, Kind kind, std::size_t index, int sphereDetail,
                   std::vector<Triangle>& scratch, Sink& sink) {
    if (kind == Kind::Dot)
        sink.point(scene.dots()[index].position);
    else if (segmentKinds & maskOf(kind))
        emitSegments(scene, kind, index, sink);
    else
        emitSurface(scene, kind, index, sphereDetail, scratch, sink);
}

// How much one primitive of `kind` becomes.
int trianglesOf(Kind kind, int sphereDetail);
int surfaceVerticesOf(Kind kind, int sphereDetail); // 4 a quad, 3 a sphere triangle
int segmentsOf(Kind kind);

// Totals over the whole scene.
struct SceneTally {
    std::uint64_t triangles = 0;
    std::uint64_t surfaceVertices = 0;
    std::uint64_t segments = 0;
    std::uint64_t points = 0;
    std::uint64_t segmentPrimitives = 0; // lines and grids
};
SceneTally tally(const Scene::Scene& scene, int sphereDetail);

// The face normal of a triangle from its winding.
Float3 faceNormal(const Triangle& t);
// The normal of one half of a quad, the triangle of its corners i, j and k. A quad that bends
// (a twisted mesh band) has a different normal in each half; a flat one keeps the quad's
// normal in both, as does a half with no area.
Float3 halfNormal(const Quad& q, int i, int j, int k);

} // namespace Tesserin::Export::Mesh
