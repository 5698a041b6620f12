#pragma once
// Box: a solid parallelepiped with one corner at `base` and edges dir1, dir2, dir3, drawn
// as six lit quads.

#include "Object3D.h"

namespace Tesserin::Gl {

class Box : public Object3D {
public:
    Box(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3);

    void draw() const override;
    // The six faces relative to `base`; outward normals when (dir1, dir2, dir3) is right-handed.
    std::array<Quad, 6> quads() const;

    const Float3 base, dir1, dir2, dir3;
};

} // namespace Tesserin::Gl
