/*
 * Draws a scene with the fixed-function pipeline from vertex arrays in client memory. Uploading
 * stores no geometry: it keeps a pointer to the scene, lists its primitives by batch and plans the
 * segments to draw. Each frame then walks those segments, builds vertices from the scene's current
 * records in shared scratch buffers and sends them a chunk at a time. A segment is a range of
 * positions in one batch's list, so lists and segments must change together. The scene must stay
 * alive until the next upload or release.
 */
#include "PlainBatches.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <utility>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

// Interleaved as the GL reads it: three floats, three floats, four floats, with the struct's size
// as stride. Changing a member's type means changing the pointer calls in sendLit.
struct LitVertex {
    Float3 position;
    Float3 normal;
    Rgba color;
};

struct FlatVertex {
    Float3 position;
    Rgba color;
};

void appendQuad(std::vector<LitVertex>& out, const Quad& q, const Rgba& color) {
    for (const Float3& v : q.vertices)
        out.push_back({v, q.normal, color});
}

// Turns a closed loop into separate line pairs, the last corner joined back to the first by the
// modulo. Four corners give eight vertices: 0-1, 1-2, 2-3, 3-0.
template <typename Corners>
void appendLoop(std::vector<FlatVertex>& out, const Corners& loop, const Rgba& color) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
        out.push_back({loop[i], color});
        out.push_back({loop[(i + 1) % loop.size()], color});
    }
}

// The batch of each kind, as PlainBatches::Batch numbers them.
int batchOf(Kind kind) {
    switch (kind) {
    case Kind::Box:
    case Kind::Mesh:
        return 0;
    case Kind::Sphere:
        return 1;
    case Kind::Grid:
    case Kind::Line:
        return 2;
    case Kind::Dot:
        return 3;
    }
    return 3;
}

} // namespace

namespace {

const Rgba& colorOf(const Tesserin::Scene::Scene& scene, Kind kind, std::size_t i) {
    switch (kind) {
    case Kind::Box:
        return scene.boxes()[i].color;
    case Kind::Mesh:
        return scene.meshes()[i].color;
    case Kind::Sphere:
        return scene.spheres()[i].color;
    case Kind::Grid:
        return scene.grids()[i].color;
    case Kind::Line:
        return scene.lines()[i].color;
    case Kind::Dot:
        break;
    }
    // Dots are answered here, after the switch, so that every path returns a value. The index is
    // not checked in any case.
    return scene.dots()[i].color;
}

// The vertices of one frame's primitives, sent to the driver whenever this many are
// gathered: a chunk takes a few megabytes whatever the scene.
constexpr std::size_t chunkVertices = std::size_t(1) << 16;

void sendLit(const std::vector<LitVertex>& vertices, GLenum mode) {
    // With no vertices there is no first element to take member addresses from.
    if (vertices.empty())
        return;
    const GLsizei stride = sizeof(LitVertex);
    glEnable(GL_LIGHTING);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &vertices.data()->position);
    glNormalPointer(GL_FLOAT, stride, &vertices.data()->normal);
    glColorPointer(4, GL_FLOAT, stride, &vertices.data()->color);
    // The GL reads the client arrays during this call, so the caller may clear the vector as soon
    // as it returns.
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
}

void sendFlat(const std::vector<FlatVertex>& vertices, GLenum mode) {
    if (vertices.empty())
        return;
    const GLsizei stride = sizeof(FlatVertex);
    glDisable(GL_LIGHTING);
    // An array left enabled would still be read by glDrawArrays, here through a pointer set for an
    // earlier lit chunk.
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &vertices.data()->position);
    glColorPointer(4, GL_FLOAT, stride, &vertices.data()->color);
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
}

// The index of a primitive of `kind` that the scene no longer has (it changed since the
// upload) is skipped rather than read.
bool inScene(const Tesserin::Scene::Scene& scene, Kind kind, std::size_t i) {
    return i < scene.count(kind);
}

} // namespace

// Working memory kept between segments and frames; clearing the vectors keeps their capacity, so
// later frames seldom allocate.
struct PlainBatches::Scratch {
    std::vector<LitVertex> lit;
    std::vector<FlatVertex> flat;
    // Centre 0, radius 1: a sphere's vertices are its centre plus these times its radius,
    // as the scene's geometry makes them.
    std::vector<Triangle> unitSphere;
};

PlainBatches::PlainBatches() : scratch(std::make_unique<Scratch>()) {
    appendSphereTriangles(scratch->unitSphere, Float3(), 1.0f);
}

// Defined here because destroying the owned Scratch needs its complete type.
PlainBatches::~PlainBatches() = default;

void PlainBatches::upload(const Tesserin::Scene::Scene& uploaded) {
    scene = &uploaded;
    std::vector<BatchRun> runs;
    runs.reserve(uploaded.runs().size());
    for (std::vector<Primitive>& list : order)
        list.clear();
    for (Kind kind : {Kind::Box, Kind::Mesh, Kind::Sphere, Kind::Grid, Kind::Line, Kind::Dot})
        order[batchOf(kind)].reserve(order[batchOf(kind)].size() + uploaded.count(kind));
    uploaded.forEachInBuildOrder([&](Kind kind, std::size_t i) {
        // Each primitive counts as one instance and is listed in the same step, so positions
        // counted along the runs match positions in the batch's list.
        appendRun(runs, batchOf(kind), 1, isTranslucent(colorOf(uploaded, kind, i)));
        order[batchOf(kind)].push_back({std::uint32_t(i), kind});
    });
    SegmentPlan plan = planSegments(runs, batchCount);
    // The lists must follow the plan's order. The partition is stable, so build order survives
    // within each group: opaque A, translucent B, opaque C becomes A, C, B.
    if (plan.opaqueFirst) {
        for (std::vector<Primitive>& list : order)
            std::stable_partition(list.begin(), list.end(), [&](const Primitive& p) {
                return !isTranslucent(colorOf(uploaded, p.kind, p.index));
            });
    }
    segments = std::move(plan.segments);
}

void PlainBatches::drawSegment(const DrawSegment& segment) {
    const Tesserin::Scene::Scene& s = *scene;
    const std::vector<Primitive>& list = order[segment.batch];
    const std::size_t end = std::min(list.size(), segment.first + segment.count);
    std::vector<LitVertex>& lit = scratch->lit;
    std::vector<FlatVertex>& flat = scratch->flat;
    lit.clear();
    flat.clear();
    const bool isLit = segment.batch == Quads || segment.batch == Triangles;
    const GLenum mode = segment.batch == Quads       ? GL_QUADS
                        : segment.batch == Triangles ? GL_TRIANGLES
                        : segment.batch == Lines     ? GL_LINES
                                                     : GL_POINTS;
    // A segment belongs to one batch, so only one of the two buffers fills.
    if (isLit)
        lit.reserve(chunkVertices);
    else
        flat.reserve(chunkVertices);
    for (std::size_t k = segment.first; k < end; ++k) {
        const auto [index, kind] = list[k];
        if (!inScene(s, kind, index))
            continue;
        switch (kind) {
        case Kind::Box: {
            const BoxRecord& r = s.boxes()[index];
            for (const Quad& q : outwardBoxQuads(r.base, r.dir1, r.dir2, r.dir3))
                appendQuad(lit, q, r.color);
            break;
        }
        case Kind::Mesh: {
            const MeshRecord& r = s.meshes()[index];
            // The third vector is the offset from the start base to the end base, not the end
            // position.
            for (const Quad& q : outwardMeshQuads(r.startBase, r.startDir1, r.startDir2,
                                                  r.endBase - r.startBase, r.endDir1, r.endDir2))
                appendQuad(lit, q, r.color);
            break;
        }
        case Kind::Sphere: {
            const SphereRecord& r = s.spheres()[index];
            for (const Triangle& t : scratch->unitSphere)
                for (int v = 0; v < 3; ++v)
                    lit.push_back({r.center + t.vertices[v] * r.radius, t.normals[v], r.color});
            break;
        }
        case Kind::Grid: {
            const GridRecord& r = s.grids()[index];
            const GridLines g = gridLines(r.base, r.dir1, r.dir2, r.dir3);
            appendLoop(flat, g.bottomLoop, r.color);
            appendLoop(flat, g.topLoop, r.color);
            for (const Float3& v : g.edges)
                flat.push_back({v, r.color});
            break;
        }
        case Kind::Line: {
            const LineRecord& r = s.lines()[index];
            flat.push_back({r.from, r.color});
            flat.push_back({r.to, r.color});
            break;
        }
        case Kind::Dot: {
            const DotRecord& r = s.dots()[index];
            flat.push_back({r.position, r.color});
            break;
        }
        }
        // Whole primitives only: a chunk never splits a quad, triangle or line.
        if (lit.size() >= chunkVertices) {
            sendLit(lit, mode);
            lit.clear();
        }
        // Two vertices a line make 32768 lines fill a chunk exactly; a larger primitive may take
        // the buffer past the limit before it is sent.
        if (flat.size() >= chunkVertices) {
            sendFlat(flat, mode);
            flat.clear();
        }
    }
    // Sends what is left under a full chunk; the buffer this segment did not use is empty and
    // returns at once.
    sendLit(lit, mode);
    sendFlat(flat, mode);
    lit.clear();
    flat.clear();
}

void PlainBatches::draw(const Camera&) {
    if (!scene)
        return;
    // With a buffer bound, the GL would take the client pointers as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const DrawSegment& s : segments)
        drawSegment(s);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Flat segments switch lighting off, so it is switched on again whatever was drawn last.
    glEnable(GL_LIGHTING);
}

void PlainBatches::release() {
    scene = nullptr;
    // Assigning a new vector gives the memory back, where clear would keep the capacity. The
    // scratch stays, so a later upload can draw again.
    for (std::vector<Primitive>& list : order)
        list = std::vector<Primitive>();
    segments.clear();
}

} // namespace Tesserin::Gl
