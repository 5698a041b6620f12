/*
 * Expands a scene into plain vertices in four buffers and draws them through the fixed-function
 * pipeline. upload() walks the scene twice in the same build order: the first walk counts vertices
 * into runs, from which planSegments() chooses the draw ranges, and the second writes the vertices
 * where those ranges expect them. draw() replays the stored segments, so segments and buffers must
 * come from the same upload. release() deletes the buffers and forgets the segments, after which a
 * new upload can start afresh.
 */
#include "PlainBatches.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <utility>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

struct LitVertex {
    Float3 position;
    Float3 normal;
    Rgba color;
};

struct FlatVertex {
    Float3 position;
    Rgba color;
};

// Each corner carries the normal of its own face, so neighbouring faces share no vertices and the
// edge between them stays sharp under the light.
void appendQuad(std::vector<LitVertex>& out, const Quad& q, const Rgba& color) {
    for (const Float3& v : q.vertices)
        out.push_back({v, q.normal, color});
}

// GL_LINES takes separate vertex pairs, so each corner is written twice, and the modulo closes the
// loop: corners a, b, c, d become ab, bc, cd, da, eight vertices.
template <typename Corners>
void appendLoop(std::vector<FlatVertex>& out, const Corners& loop, const Rgba& color) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
        out.push_back({loop[i], color});
        out.push_back({loop[(i + 1) % loop.size()], color});
    }
}

// Vertices per primitive in its batch.
std::size_t verticesOf(Kind kind) {
    // These counts must equal what upload() pushes for each kind, because the draw ranges are
    // computed from them: a box is 6 quads of 4 corners, 24, and a mesh 4 quads, 16. A wrong count
    // would shift the ranges of everything after it in the batch.
    switch (kind) {
    case Kind::Box:
        return 24;
    case Kind::Mesh:
        return 16;
    case Kind::Sphere:
        return std::size_t(3 * sphereTriangleCount());
    case Kind::Grid:
        return 24;
    case Kind::Line:
        return 2;
    case Kind::Dot:
        return 1;
    }
    return 0;
}

// Makes the buffer on first use and afterwards replaces its contents under the same name. The
// buffer stays bound on return; upload() unbinds once all four are filled.
template <typename Vertex> void fill(unsigned int& name, const std::vector<Vertex>& vertices) {
    if (name == 0)
        glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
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
    return scene.dots()[i].color;
}

// A batch's vertices: in build order, or where the plan asks for it, those of opaque
// primitives first and then those of translucent ones.
template <typename Vertex> struct BatchVertices {
    std::vector<Vertex> opaque, translucent;
    std::vector<Vertex>& of(bool isTranslucent) { return isTranslucent ? translucent : opaque; }
    // Moves the result out, so it can be called once per fill. With no opaque part the translucent
    // vector is handed over without a copy; otherwise the translucent vertices are appended and
    // their own vector is freed before the upload to the GL.
    std::vector<Vertex> ordered() {
        if (opaque.empty())
            return std::move(translucent);
        opaque.insert(opaque.end(), translucent.begin(), translucent.end());
        translucent = std::vector<Vertex>();
        return std::move(opaque);
    }
};

} // namespace

void PlainBatches::upload(const Tesserin::Scene::Scene& scene) {
    std::vector<BatchRun> runs;
    runs.reserve(scene.runs().size());
    // Counts are in vertices, not primitives. An opaque box, a line and another opaque box give
    // runs of 24, 2 and 24, planned as quads 0 to 23, line vertices 0 to 1 and quads 24 to 47.
    scene.forEachInBuildOrder([&](Kind kind, std::size_t i) {
        appendRun(runs, batchOf(kind), verticesOf(kind), isTranslucent(colorOf(scene, kind, i)));
    });
    SegmentPlan plan = planSegments(runs, batchCount);
    // Assigning an empty vector gives the memory back before the vertex lists grow; clear() would
    // keep the capacity.
    runs = std::vector<BatchRun>();

    BatchVertices<LitVertex> quads, triangles;
    BatchVertices<FlatVertex> lines, points;
    // Reserved as if everything went to the opaque part, which is exact when the plan keeps the
    // build order.
    quads.opaque.reserve(scene.count(Kind::Box) * 24 + scene.count(Kind::Mesh) * 16);
    triangles.opaque.reserve(scene.count(Kind::Sphere) * verticesOf(Kind::Sphere));
    lines.opaque.reserve(scene.count(Kind::Grid) * 24 + scene.count(Kind::Line) * 2);
    points.opaque.reserve(scene.count(Kind::Dot));
    std::vector<Triangle> sphere;
    scene.forEachInBuildOrder([&](Kind kind, std::size_t i) {
        // Translucent vertices are set apart only when the plan wants opaque ones first. Otherwise
        // all go into the same list, which keeps build order. This test must match the one used
        // for the runs above.
        const bool apart = plan.opaqueFirst && isTranslucent(colorOf(scene, kind, i));
        switch (kind) {
        case Kind::Box: {
            const BoxRecord& r = scene.boxes()[i];
            for (const Quad& q : outwardBoxQuads(r.base, r.dir1, r.dir2, r.dir3))
                appendQuad(quads.of(apart), q, r.color);
            break;
        }
        case Kind::Mesh: {
            const MeshRecord& r = scene.meshes()[i];
            for (const Quad& q : outwardMeshQuads(r.startBase, r.startDir1, r.startDir2,
                                                  r.endBase - r.startBase, r.endDir1, r.endDir2))
                appendQuad(quads.of(apart), q, r.color);
            break;
        }
        case Kind::Sphere: {
            const SphereRecord& r = scene.spheres()[i];
            // The scratch list is cleared for each sphere but keeps its capacity, so later spheres
            // need no new allocation.
            sphere.clear();
            appendSphereTriangles(sphere, r.center, r.radius);
            for (const Triangle& t : sphere)
                for (int k = 0; k < 3; ++k)
                    triangles.of(apart).push_back({t.vertices[k], t.normals[k], r.color});
            break;
        }
        case Kind::Grid: {
            const GridRecord& r = scene.grids()[i];
            const GridLines g = gridLines(r.base, r.dir1, r.dir2, r.dir3);
            appendLoop(lines.of(apart), g.bottomLoop, r.color);
            appendLoop(lines.of(apart), g.topLoop, r.color);
            for (const Float3& v : g.edges)
                lines.of(apart).push_back({v, r.color});
            break;
        }
        case Kind::Line: {
            const LineRecord& r = scene.lines()[i];
            lines.of(apart).push_back({r.from, r.color});
            lines.of(apart).push_back({r.to, r.color});
            break;
        }
        case Kind::Dot: {
            const DotRecord& r = scene.dots()[i];
            points.of(apart).push_back({r.position, r.color});
            break;
        }
        }
    });
    // The joined list lives only for one call, so each batch's copy is freed before the next one
    // is joined.
    auto send = [&](Batch batch, auto& vertices) {
        const auto ordered = vertices.ordered();
        fill(buffers[batch].name, ordered);
        buffers[batch].vertices = ordered.size();
    };
    send(Quads, quads);
    send(Triangles, triangles);
    send(Lines, lines);
    send(Points, points);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    segments = std::move(plan.segments);
}

// The camera is unused because its matrices are already loaded in the fixed-function state.
void PlainBatches::draw(const Camera&) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const DrawSegment& s : segments) {
        const bool lit = s.batch == Quads || s.batch == Triangles;
        // The pointer calls below record the buffer bound at that moment and read their last
        // argument as an offset into it, so the bind has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, buffers[s.batch].name);
        if (lit) {
            const GLsizei stride = sizeof(LitVertex);
            glEnable(GL_LIGHTING);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, stride,
                            reinterpret_cast<const void*>(offsetof(LitVertex, position)));
            glNormalPointer(GL_FLOAT, stride,
                            reinterpret_cast<const void*>(offsetof(LitVertex, normal)));
            glColorPointer(4, GL_FLOAT, stride,
                           reinterpret_cast<const void*>(offsetof(LitVertex, color)));
        } else {
            const GLsizei stride = sizeof(FlatVertex);
            glDisable(GL_LIGHTING);
            glDisableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, stride,
                            reinterpret_cast<const void*>(offsetof(FlatVertex, position)));
            glColorPointer(4, GL_FLOAT, stride,
                           reinterpret_cast<const void*>(offsetof(FlatVertex, color)));
        }
        const GLenum mode = s.batch == Quads       ? GL_QUADS
                            : s.batch == Triangles ? GL_TRIANGLES
                            : s.batch == Lines     ? GL_LINES
                                                   : GL_POINTS;
        // Segments count vertices here, so they pass straight to glDrawArrays.
        glDrawArrays(mode, GLint(s.first), GLsizei(s.count));
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Flat segments switch lighting off; this restores the state the frame started with, whichever
    // segment came last.
    glEnable(GL_LIGHTING);
}

void PlainBatches::release() {
    for (Buffer& b : buffers) {
        if (b.name != 0)
            glDeleteBuffers(1, &b.name);
        // Resetting the name to 0 makes a second release harmless and lets fill() create a new
        // buffer.
        b = Buffer();
    }
    segments.clear();
}

} // namespace Tesserin::Gl
