#include "Mesh.h"

namespace QuorvaneCore::GLEngine {

Mesh::Mesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
           const Float3& endBase, const Float3& endDir1, const Float3& endDir2)
    : startBase(startBase), startDir1(startDir1), startDir2(startDir2), endBase(endBase),
      endDir1(endDir1), endDir2(endDir2) {
    // The preview box spans the two base points, even where that does not enclose the band.
    boundFrom = startBase;
    boundTo = endBase;
}

std::array<Quad, 4> Mesh::quads() const {
    const Float3 o;
    const Float3 e = endBase - startBase;
    const Float3 &s1 = startDir1, &s2 = startDir2, &e1 = endDir1, &e2 = endDir2;
    return {quad(o, s1, e + e1, e), quad(o, s2, e + e2, e), quad(s1, s1 + s2, e + e1 + e2, e + e1),
            quad(s2, s1 + s2, e + e1 + e2, e + e2)};
}

void Mesh::draw() const {
    beginLitSolid(startBase);
    for (const Quad& q : quads())
        emitQuad(q);
    endLitSolid();
}

} // namespace QuorvaneCore::GLEngine
