#pragma once
// Dot: one unlit point of the view's point size.

#include "Object3D.h"

namespace Tesserin::Gl {

class Dot : public Object3D {
public:
    explicit Dot(const Float3& position);

    void draw() const override;

    const Float3 position;
};

} // namespace Tesserin::Gl
