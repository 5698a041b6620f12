#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tesserin::Scene {

namespace {

// The unit normal along `n`. A quad whose two edges are parallel has a zero cross product;
// GL_NORMALIZE would turn a zero normal into NaN, so such a quad takes the direction of its
// diagonals' cross product (which, for a triangle with a collapsed edge, is its true
// normal), and a quad with no area at all (invisible anyway) takes +z.
Float3 safeNormal(const Float3& n, const Float3& diagonals) {
    const Float3 u = n.normalized();
    if (u.isFinite() && u != Float3())
        return u;
    const Float3 v = diagonals.normalized();
    if (v.isFinite() && v != Float3())
        return v;
    return {0.0f, 0.0f, 1.0f};
}

Quad moved(Quad q, const Float3& origin) {
    if (origin != Float3())
        for (Float3& v : q.vertices)
            v += origin;
    return q;
}

// Every quad with the opposite normal and its corners 1 and 3 swapped: the same two
// triangles, wound the other way.
template <std::size_t N> std::array<Quad, N> turnedInsideOut(std::array<Quad, N> quads) {
    for (Quad& q : quads) {
        q.normal = -q.normal;
        std::swap(q.vertices[1], q.vertices[3]);
    }
    return quads;
}

constexpr double pi = 3.14159265358979323846;

} // namespace

Quad quad(const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    const Float3 n = Float3::cross(b - a, d - a);
    return {safeNormal(n, Float3::cross(c - a, d - b)), {a, b, c, d}};
}

Quad reversedQuad(const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    const Float3 n = Float3::cross(a - b, d - a);
    return {safeNormal(n, -Float3::cross(c - a, d - b)), {d, c, b, a}};
}

bool mirrors(const Float3& a, const Float3& b, const Float3& c) {
    const Float3 n = Float3::cross(a, b);
    return n.x * c.x + n.y * c.y + n.z * c.z < 0.0f;
}

std::array<Quad, 6> boxQuads(const Float3& origin, const Float3& d1, const Float3& d2,
                             const Float3& d3) {
    const Float3 o;
    return {moved(quad(o, d2, d1 + d2, d1), origin),
            moved(reversedQuad(d3, d2 + d3, d1 + d2 + d3, d1 + d3), origin),
            moved(quad(o, d3, d2 + d3, d2), origin),
            moved(reversedQuad(d1, d1 + d3, d1 + d2 + d3, d1 + d2), origin),
            moved(quad(o, d1, d1 + d3, d3), origin),
            moved(reversedQuad(d2, d1 + d2, d1 + d2 + d3, d2 + d3), origin)};
}

std::array<Quad, 4> meshQuads(const Float3& origin, const Float3& s1, const Float3& s2,
                              const Float3& e, const Float3& e1, const Float3& e2) {
    const Float3 o;
    // The faces along s1 and along s2 meet the band's two sides in opposite senses, so the
    // ones on the s2 side and the far s1 side turn their corners round to face outward.
    return {moved(quad(o, s1, e + e1, e), origin), moved(reversedQuad(o, s2, e + e2, e), origin),
            moved(quad(s1, s1 + s2, e + e1 + e2, e + e1), origin),
            moved(reversedQuad(s2, s1 + s2, e + e1 + e2, e + e2), origin)};
}

std::array<Quad, 6> outwardBoxQuads(const Float3& origin, const Float3& d1, const Float3& d2,
                                    const Float3& d3) {
    const std::array<Quad, 6> quads = boxQuads(origin, d1, d2, d3);
    return mirrors(d1, d2, d3) ? turnedInsideOut(quads) : quads;
}

std::array<Quad, 4> outwardMeshQuads(const Float3& origin, const Float3& s1, const Float3& s2,
                                     const Float3& e, const Float3& e1, const Float3& e2) {
    const std::array<Quad, 4> quads = meshQuads(origin, s1, s2, e, e1, e2);
    return mirrors(s1, s2, e) ? turnedInsideOut(quads) : quads;
}

GridLines gridLines(const Float3& origin, const Float3& d1, const Float3& d2, const Float3& d3) {
    const Float3& o = origin;
    return {{o, o + d2, o + d1 + d2, o + d1},
            {o + d3, o + d3 + d2, o + d3 + d1 + d2, o + d3 + d1},
            {o + d3, o, o + d2, o + d3 + d2, o + d1 + d2, o + d3 + d1 + d2, o + d1, o + d1 + d3}};
}

int sphereTriangleCount(int detail) {
    const int n = std::clamp(detail, 3, 240);
    // Two fans of n triangles and n - 2 strips of n quads.
    return 2 * n + 2 * n * (n - 2);
}

void appendSphereTriangles(std::vector<Triangle>& out, const Float3& center, float radius,
                           int detail) {
    const int slices = std::clamp(detail, 3, 240);
    const int stacks = slices;
    // Around the axis: x = sin, y = cos of the slice angle; along it: z = cos of the stack
    // angle, from the +z pole (stack 0) to the -z pole, all in single precision.
    std::vector<float> sinSlice(slices + 1), cosSlice(slices + 1);
    for (int i = 0; i < slices; ++i) {
        const float angle = float(2.0 * pi * i / slices);
        sinSlice[i] = std::sin(angle);
        cosSlice[i] = std::cos(angle);
    }
    sinSlice[slices] = sinSlice[0];
    cosSlice[slices] = cosSlice[0];
    std::vector<float> sinStack(stacks + 1), cosStack(stacks + 1);
    for (int j = 0; j <= stacks; ++j) {
        const float angle = float(pi * j / stacks);
        sinStack[j] = std::sin(angle);
        cosStack[j] = std::cos(angle);
    }
    // The poles come to a point.
    sinStack[0] = 0.0f;
    sinStack[stacks] = 0.0f;

    auto normal = [&](int i, int j) {
        return Float3(sinSlice[i] * sinStack[j], cosSlice[i] * sinStack[j], cosStack[j]);
    };
    auto point = [&](const Float3& n) { return center + n * radius; };

    out.reserve(out.size() + std::size_t(sphereTriangleCount(detail)));
    // Fan around the +z pole, turning with decreasing slice so it faces outward.
    const Float3 top(0.0f, 0.0f, 1.0f);
    for (int i = slices; i > 0; --i) {
        const Float3 a = normal(i, 1), b = normal(i - 1, 1);
        out.push_back({{point(top), point(a), point(b)}, {top, a, b}});
    }
    // Fan around the -z pole, with increasing slice.
    const Float3 bottom(0.0f, 0.0f, -1.0f);
    for (int i = 0; i < slices; ++i) {
        const Float3 a = normal(i, stacks - 1), b = normal(i + 1, stacks - 1);
        out.push_back({{point(bottom), point(a), point(b)}, {bottom, a, b}});
    }
    // Quad strips between the rings: each quad joins ring j (nearer +z) and ring j + 1.
    for (int j = 1; j < stacks - 1; ++j)
        for (int i = 0; i < slices; ++i) {
            const Float3 lower0 = normal(i, j + 1), upper0 = normal(i, j);
            const Float3 lower1 = normal(i + 1, j + 1), upper1 = normal(i + 1, j);
            out.push_back(
                {{point(lower0), point(upper0), point(upper1)}, {lower0, upper0, upper1}});
            out.push_back(
                {{point(lower0), point(upper1), point(lower1)}, {lower0, upper1, lower1}});
        }
}

PreviewCorners previewCorners(const BoxRecord& box) {
    return {box.base, box.base + box.dir1 + box.dir2 + box.dir3};
}

PreviewCorners previewCorners(const SphereRecord& sphere) {
    const Float3 r(sphere.radius, sphere.radius, sphere.radius);
    return {sphere.center - r, sphere.center + r};
}

PreviewCorners previewCorners(const LineRecord& line) {
    return {line.from, line.to};
}

PreviewCorners previewCorners(const DotRecord& dot) {
    return {dot.position, dot.position};
}

PreviewCorners previewCorners(const MeshRecord& mesh) {
    return {mesh.startBase, mesh.endBase};
}

} // namespace Tesserin::Scene
