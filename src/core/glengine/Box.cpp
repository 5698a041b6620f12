/*
 * Draws a parallelepiped as six lit quads whose corners are relative to base, because
 * beginLitSolid() moves the origin there first.
 */
#include "Box.h"

namespace QuorvaneCore::GLEngine {

Box::Box(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3)
    : base(base), dir1(dir1), dir2(dir2), dir3(dir3) {
    boundFrom = base;
    boundTo = base + dir1 + dir2 + dir3;
}

// Opposite faces pair quad() with reversedQuad() so that their normals oppose: with unit x, y and
// z edges the first two face -z and +z.
std::array<Quad, 6> Box::quads() const {
    const Float3 o;
    const Float3 &d1 = dir1, &d2 = dir2, &d3 = dir3;
    return {quad(o, d2, d1 + d2, d1), reversedQuad(d3, d2 + d3, d1 + d2 + d3, d1 + d3),
            quad(o, d3, d2 + d3, d2), reversedQuad(d1, d1 + d3, d1 + d2 + d3, d1 + d2),
            quad(o, d1, d1 + d3, d3), reversedQuad(d2, d1 + d2, d1 + d2 + d3, d2 + d3)};
}

void Box::draw() const {
    beginLitSolid(base);
    for (const Quad& q : quads())
        emitQuad(q);
    endLitSolid();
}

} // namespace QuorvaneCore::GLEngine
