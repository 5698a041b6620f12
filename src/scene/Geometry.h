#pragma once
// The geometry of each primitive kind as plain data, in the order it reaches OpenGL. One
// place for the view, the headless renderer and the file writers, so they all agree.

#include "Bounds.h"
#include "Records.h"

#include <array>
#include <vector>

namespace Tesserin::Scene {

// One lit quadrilateral: its normal and its corners in the order they are drawn.
struct Quad {
    Float3 normal;
    std::array<Float3, 4> vertices;
};

// The quad A, B, C, D with the normal (B - A) x (D - A). C never enters the normal.
Quad quad(const Float3& a, const Float3& b, const Float3& c, const Float3& d);
// The opposite normal, (A - B) x (D - A), with the corners sent as D, C, B, A.
Quad reversedQuad(const Float3& a, const Float3& b, const Float3& c, const Float3& d);

// The six faces of the parallelepiped at `origin` with edges d1, d2, d3; outward normals when
// (d1, d2, d3) is right-handed. The view passes a zero origin and translates by the base.
std::array<Quad, 6> boxQuads(const Float3& origin, const Float3& d1, const Float3& d2,
                             const Float3& d3);

// The four side faces of the band from the parallelogram (origin, s1, s2) to the one at
// origin + e with edges e1, e2; the end parallelograms are open. Every face's normal points
// out of the band when (s1, s2, e) is right-handed, as a box's do.
std::array<Quad, 4> meshQuads(const Float3& origin, const Float3& s1, const Float3& s2,
                              const Float3& e, const Float3& e1, const Float3& e2);

// Whether the edges (a, b, c) are left-handed: the placement mirrors the solid.
bool mirrors(const Float3& a, const Float3& b, const Float3& c);

// The same faces turned round where the edges are left-handed (a mirroring placement), so
// that every normal points out of the solid and every face winds counter-clockwise seen from
// outside; each quad keeps its two triangles.
std::array<Quad, 6> outwardBoxQuads(const Float3& origin, const Float3& d1, const Float3& d2,
                                    const Float3& d3);
std::array<Quad, 4> outwardMeshQuads(const Float3& origin, const Float3& s1, const Float3& s2,
                                     const Float3& e, const Float3& e1, const Float3& e2);

// The twelve edges of a grid cell at `origin`: two line loops and four separate lines (as
// vertex pairs), no inner subdivisions.
struct GridLines {
    std::array<Float3, 4> bottomLoop;
    std::array<Float3, 4> topLoop;
    std::array<Float3, 8> edges;
};
GridLines gridLines(const Float3& origin, const Float3& d1, const Float3& d2, const Float3& d3);

// A triangle with one normal per corner, corners counter-clockwise seen from outside.
struct Triangle {
    std::array<Float3, 3> vertices;
    std::array<Float3, 3> normals;
};

// The view draws spheres with this many slices and stacks.
constexpr int viewSphereDetail = 7;
// Appends the sphere at `center` with `radius` as triangles with smooth unit normals, laid
// out as the view's quadric sphere of `detail` slices and stacks (clamped to 3..240): a fan
// at each pole and quad strips between, each quad split in two.
void appendSphereTriangles(std::vector<Triangle>& out, const Float3& center, float radius,
                           int detail = viewSphereDetail);
// How many triangles appendSphereTriangles adds for `detail`.
int sphereTriangleCount(int detail = viewSphereDetail);

// The two corners the view's fast preview draws a wire box between.
struct PreviewCorners {
    Float3 from, to;
};
PreviewCorners previewCorners(const BoxRecord& box); // also grids
PreviewCorners previewCorners(const SphereRecord& sphere);
PreviewCorners previewCorners(const LineRecord& line);
PreviewCorners previewCorners(const DotRecord& dot);
// Its two base points, even where they do not enclose the band.
PreviewCorners previewCorners(const MeshRecord& mesh);

} // namespace Tesserin::Scene
