/*
 * Draws a box as six lit faces computed relative to its base corner; beginLitSolid() gets the
 * base, and emitQuad() then takes each face.
 */
#include "Box.h"

namespace Tesserin::Gl {

Box::Box(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3)
    : base(base), dir1(dir1), dir2(dir2), dir3(dir3) {
    boundFrom = base;
    boundTo = base + dir1 + dir2 + dir3;
}

std::array<Quad, 6> Box::quads() const {
    return Tesserin::Scene::outwardBoxQuads(Float3(), dir1, dir2, dir3);
}

void Box::draw() const {
    beginLitSolid(base);
    for (const Quad& q : quads())
        emitQuad(q);
    endLitSolid();
}

} // namespace Tesserin::Gl
