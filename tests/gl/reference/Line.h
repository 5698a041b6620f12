#pragma once
// Line: one unlit segment in world coordinates.

#include "Object3D.h"

namespace Tesserin::Gl {

class Line : public Object3D {
public:
    Line(const Float3& from, const Float3& to);

    void draw() const override;

    const Float3 from, to;
};

} // namespace Tesserin::Gl
