#pragma once
// Sphere: a lit GLU quadric sphere of 7 slices and 7 stacks. Each sphere owns a quadric of
// its own, created with the object and deleted with it.

#include "Object3D.h"

struct GLUquadric;

namespace Tesserin::Gl {

class Sphere : public Object3D {
public:
    Sphere(const Float3& center, float radius);
    ~Sphere() override;

    void draw() const override;
    // A translucent sphere switches blending on (and leaves it on); an opaque one leaves the
    // blending switch as it finds it.
    bool needsBlending() const { return color[3] < 1.0f; }

    const Float3 center;
    const float radius;

private:
    GLUquadric* quadric;
};

} // namespace Tesserin::Gl
