/*
 * Turns scene records into outward quads, shared-corner triangles, line segments and totals for
 * the mesh writers. The PLY and STL writers put the totals from tally in their headers before any
 * geometry, so the numbers per kind here have to match what the emit templates send. An Emission
 * carries the pattern made by sphereCorners, and tally reads its size, so the Emission is built
 * first. The two index tables in sharedBox are the only state kept between calls.
 */
#include "SceneSurfaces.h"

#include <cstring>
#include <map>

namespace Tesserin::Export::Mesh {

namespace {

float dot(const Float3& a, const Float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

std::array<Quad, 6> outwardBoxQuads(const Scene::BoxRecord& box) {
    return Scene::outwardBoxQuads(box.base, box.dir1, box.dir2, box.dir3);
}

std::array<Quad, 4> outwardMeshQuads(const Scene::MeshRecord& mesh) {
    // The end base goes in as an offset from the start base: bases (1, 0, 0) and (4, 0, 0) pass
    // (3, 0, 0).
    return Scene::outwardMeshQuads(mesh.startBase, mesh.startDir1, mesh.startDir2,
                                   mesh.endBase - mesh.startBase, mesh.endDir1, mesh.endDir2);
}

namespace {

using BoxTriangles = std::array<std::array<std::uint32_t, 3>, 12>;

// The triangles of the unit box's outward quads, each corner numbered by the axes it lies
// along; a quad is two triangles sharing its first and third corner.
BoxTriangles unitBoxTriangles(bool mirrored) {
    const Float3 d1(mirrored ? -1.0f : 1.0f, 0, 0);
    BoxTriangles triangles;
    int t = 0;
    for (const Quad& q : Scene::outwardBoxQuads(Float3(), d1, Float3(0, 1, 0), Float3(0, 0, 1))) {
        std::uint32_t corner[4];
        for (int i = 0; i < 4; ++i) {
            const Float3& v = q.vertices[i];
            // Compared with zero, not with one, so that the mirrored box's -1 sets its bit too:
            // (-1, 1, 0) is corner 1 + 2 = 3.
            corner[i] = (v.x != 0.0f ? 1u : 0u) | (v.y != 0.0f ? 2u : 0u) | (v.z != 0.0f ? 4u : 0u);
        }
        triangles[t++] = {corner[0], corner[1], corner[2]};
        triangles[t++] = {corner[0], corner[2], corner[3]};
    }
    return triangles;
}

} // namespace

SharedBox sharedBox(const Scene::BoxRecord& box, UpAxis up) {
    // Static because the returned SharedBox refers to one of these tables after the call has
    // ended.
    static const BoxTriangles plain = unitBoxTriangles(false);
    static const BoxTriangles mirrored = unitBoxTriangles(true);
    std::array<Float3, 8> corners;
    for (unsigned i = 0; i < 8; ++i)
        corners[i] = turned(box.base + (i & 1 ? box.dir1 : Float3()) +
                                (i & 2 ? box.dir2 : Float3()) + (i & 4 ? box.dir3 : Float3()),
                            up);
    // Turning to the file's axes is a rotation and keeps the winding, so the scene's own
    // directions decide which table fits.
    return {corners, Scene::mirrors(box.dir1, box.dir2, box.dir3) ? mirrored : plain};
}

std::array<Segment, 12> gridSegments(const Scene::GridRecord& grid) {
    const Scene::GridLines g = Scene::gridLines(grid.base, grid.dir1, grid.dir2, grid.dir3);
    std::array<Segment, 12> segments;
    for (int i = 0; i < 4; ++i) {
        // The remainder closes each loop: i = 3 joins corner 3 to corner 0.
        segments[i] = {g.bottomLoop[i], g.bottomLoop[(i + 1) % 4]};
        segments[4 + i] = {g.topLoop[i], g.topLoop[(i + 1) % 4]};
        segments[8 + i] = {g.edges[2 * i], g.edges[2 * i + 1]};
    }
    return segments;
}

// The index counts within its kind, as forEachPrimitive hands it out, and must be in range.
const Rgba& colorOf(const Scene::Scene& scene, Kind kind, std::size_t index) {
    switch (kind) {
    case Kind::Box:
        return scene.boxes()[index].color;
    case Kind::Grid:
        return scene.grids()[index].color;
    case Kind::Sphere:
        return scene.spheres()[index].color;
    case Kind::Line:
        return scene.lines()[index].color;
    case Kind::Dot:
        return scene.dots()[index].color;
    case Kind::Mesh:
        break;
    }
    return scene.meshes()[index].color;
}

// A quad counts as two triangles: six quads make a box's 12, four make a mesh band's 8.
int trianglesOf(Kind kind, int sphereDetail) {
    switch (kind) {
    case Kind::Box:
        return 12;
    case Kind::Mesh:
        return 8;
    case Kind::Sphere:
        return Scene::sphereTriangleCount(sphereDetail);
    default:
        return 0;
    }
}

int segmentsOf(Kind kind) {
    return kind == Kind::Line ? 1 : kind == Kind::Grid ? 12 : 0;
}

SceneTally tally(const Scene::Scene& scene, const Emission& emission) {
    SceneTally t;
    for (int k = 0; k < Scene::kindCount; ++k) {
        const Kind kind = Kind(k);
        const std::uint64_t n = scene.count(kind);
        t.triangles += n * std::uint64_t(trianglesOf(kind, emission.sphereDetail));
        t.segments += n * std::uint64_t(segmentsOf(kind));
    }
    // Quads share no vertices, since each brings its own normal: two boxes and one mesh band give
    // 4 * (12 + 4) = 64.
    t.surfaceVertices = 4 * (6 * scene.count(Kind::Box) + 4 * scene.count(Kind::Mesh)) +
                        scene.count(Kind::Sphere) * emission.sphere.firstUse.size();
    t.points = scene.count(Kind::Dot);
    t.segmentPrimitives = scene.count(Kind::Line) + scene.count(Kind::Grid);
    return t;
}

SharedCorners sphereCorners(int sphereDetail) {
    std::vector<Triangle> unit;
    // One unit sphere stands for all, which holds only while the triangles come in the same order
    // for every centre and radius.
    Scene::appendSphereTriangles(unit, Float3(), 1.0f, sphereDetail);
    // A corner's direction, bit for bit, is its unit normal.
    auto key = [](const Float3& n) {
        std::array<std::uint32_t, 3> bits;
        std::memcpy(&bits[0], &n.x, 4);
        std::memcpy(&bits[1], &n.y, 4);
        std::memcpy(&bits[2], &n.z, 4);
        return bits;
    };
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> seen;
    SharedCorners corners;
    corners.triangles.reserve(unit.size());
    for (std::size_t t = 0; t < unit.size(); ++t) {
        std::array<std::uint32_t, 3> numbers;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto next = std::uint32_t(corners.firstUse.size());
            // A direction seen before keeps its first number. A new one at triangle 2, corner 1 is
            // stored as 7, which SharedSurface splits again into 7 / 3 = 2 and 7 % 3 = 1.
            const auto [at, added] = seen.emplace(key(unit[t].normals[k]), next);
            if (added)
                corners.firstUse.push_back(std::uint32_t(3 * t + k));
            numbers[k] = at->second;
        }
        corners.triangles.push_back(numbers);
    }
    return corners;
}

Float3 faceNormal(const Triangle& t) {
    const Float3 n =
        Float3::cross(t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0]).normalized();
    // A triangle without area has no direction of its own, so its first corner's normal stands in.
    return n == Float3() ? t.normals[0] : n;
}

Float3 halfNormal(const Quad& q, int i, int j, int k) {
    const Float3* v = q.vertices.data();
    const Float3 n = Float3::cross(v[j] - v[i], v[k] - v[i]).normalized();
    // Within rounding of the quad's plane (about a quarter of a degree) the half is flat.
    constexpr float flat = 1.0f - 1e-5f;
    // The finite test is needed because a NaN fails both comparisons after it and would be
    // returned. The dot product is the cosine of the bend only if the quad's normal has unit
    // length.
    if (!n.isFinite() || n == Float3() || dot(n, q.normal) > flat)
        return q.normal;
    return n;
}

} // namespace Tesserin::Export::Mesh
