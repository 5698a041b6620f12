#pragma once
// Mesh: the band between a start and an end parallelogram, drawn as its four lit side faces.
// The two end parallelograms are left open.

#include "Object3D.h"

namespace Tesserin::Gl {

class Mesh : public Object3D {
public:
    Mesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
         const Float3& endBase, const Float3& endDir1, const Float3& endDir2);

    void draw() const override;
    // The four side faces relative to startBase, normals pointing out of the band.
    std::array<Quad, 4> quads() const;

    const Float3 startBase, startDir1, startDir2, endBase, endDir1, endDir2;
};

} // namespace Tesserin::Gl
