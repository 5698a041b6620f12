#include "Mesh.h"

namespace Tesserin::Gl {

Mesh::Mesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
           const Float3& endBase, const Float3& endDir1, const Float3& endDir2)
    : startBase(startBase), startDir1(startDir1), startDir2(startDir2), endBase(endBase),
      endDir1(endDir1), endDir2(endDir2) {
    // The preview box spans the two base points, even where that does not enclose the band.
    boundFrom = startBase;
    boundTo = endBase;
}

std::array<Quad, 4> Mesh::quads() const {
    return Tesserin::Scene::outwardMeshQuads(Float3(), startDir1, startDir2, endBase - startBase,
                                             endDir1, endDir2);
}

void Mesh::draw() const {
    beginLitSolid(startBase);
    for (const Quad& q : quads())
        emitQuad(q);
    endLitSolid();
}

} // namespace Tesserin::Gl
