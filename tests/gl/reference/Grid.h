#pragma once
// Grid: the twelve edges of a parallelepiped (corner `base`, edges dir1, dir2, dir3) as
// unlit lines, without inner subdivisions.

#include "Object3D.h"

namespace Tesserin::Gl {

class Grid : public Object3D {
public:
    // The vertices a grid emits, relative to `base`: two line loops of four and four
    // separate segments (eight vertices, taken in pairs).
    using Lines = Tesserin::Scene::GridLines;

    Grid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3);

    void draw() const override;
    Lines lines() const;

    const Float3 base, dir1, dir2, dir3;
};

} // namespace Tesserin::Gl
