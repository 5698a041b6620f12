#pragma once
// The vertex data of the indexed formats (glTF, PLY), written and numbered from one emission
// of the scene (see SceneSurfaces.h), so that faces and edges always refer to the vertices
// that were written, whatever each primitive becomes.

#include "ByteStream.h"
#include "SceneSurfaces.h"

#include <cstdint>

namespace Tesserin::Export::Mesh {

// Writes every vertex a primitive emits: its position, its normal, then `color`. Lines and
// dots have no surface: with `plainNormals` they get a zero normal, without it none.
template <typename Color> struct VertexWriter {
    ByteStream& out;
    bool plainNormals = false;
    Color color{};

    void vertex(const Float3& p, const Float3& n) {
        out.putFloat3(p);
        out.putFloat3(n);
        out.put(color);
    }
    void plainVertex(const Float3& p) {
        out.putFloat3(p);
        if (plainNormals)
            out.putFloat3(Float3());
        out.put(color);
    }
    void quad(const Quad& q) {
        for (const Float3& v : q.vertices)
            vertex(v, q.normal);
    }
    void triangle(const Triangle& t) {
        for (int i = 0; i < 3; ++i)
            vertex(t.vertices[i], t.normals[i]);
    }
    void shared(const SharedSurface& s) {
        for (std::size_t i = 0; i < s.vertexCount(); ++i)
            vertex(s.position(i), s.normal(i));
    }
    void segment(const Segment& s) {
        plainVertex(s.from);
        plainVertex(s.to);
    }
    void point(const Float3& p) { plainVertex(p); }
};

// Numbers the vertices in the order VertexWriter writes them, and hands the numbers of each
// triangle to faces.triangle(a, b, c) and of each segment to faces.edge(a, b). A quad is two
// triangles sharing its first and third corner; a sphere's triangles share their corners.
template <typename Faces> struct VertexNumbering {
    Faces& faces;
    std::uint32_t next = 0;

    void quad(const Quad&) {
        faces.triangle(next, next + 1, next + 2);
        faces.triangle(next, next + 2, next + 3);
        next += 4;
    }
    void triangle(const Triangle&) {
        faces.triangle(next, next + 1, next + 2);
        next += 3;
    }
    void shared(const SharedSurface& s) {
        for (const std::array<std::uint32_t, 3>& t : s.corners.triangles)
            faces.triangle(next + t[0], next + t[1], next + t[2]);
        next += std::uint32_t(s.vertexCount());
    }
    void segment(const Segment&) {
        faces.edge(next, next + 1);
        next += 2;
    }
    void point(const Float3&) { ++next; }
};

} // namespace Tesserin::Export::Mesh
