#pragma once
// Object3D: one primitive as the 3D view used to draw it, in world coordinates: its own
// immediate-mode block, matrix push and material change. Kept for the tests as the reference
// picture the batched drawing must match. Each kind reports the geometry it emits (quads,
// lines, points) as plain data (from the scene's geometry); draw() only feeds that data to
// OpenGL.

#include "base/math/Float3.h"
#include "scene/Geometry.h"

#include <array>

namespace Tesserin::Gl {

using Base::Math::Float3;

using Tesserin::Scene::Quad;

class Object3D {
public:
    Object3D() = default;
    virtual ~Object3D() = default;
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    // Issues the object's GL calls; only the view calls it, with its context current.
    virtual void draw() const = 0;

    void setColor(const Float3& rgb, float alpha);
    // Red, green, blue, alpha: contiguous, ready for glColor4fv and glMaterialfv.
    const std::array<float, 4>& getColor() const { return color; }
    // The two corners the view's fast preview draws a wire box between.
    void getBounds(Float3& from, Float3& to) const;

protected:
    // Between glBegin(GL_QUADS) and glEnd().
    static void emitQuad(const Quad& q);

    // The state shared by boxes and meshes: matrix pushed and moved to `origin`, lit, unculled,
    // alpha-blended, specular material, colour tracking, inside glBegin(GL_QUADS).
    void beginLitSolid(const Float3& origin) const;
    // glEnd, colour tracking off, matrix popped. Blending and lighting stay on.
    static void endLitSolid();

    std::array<float, 4> color{0.0f, 0.0f, 0.0f, 1.0f};
    Float3 boundFrom;
    Float3 boundTo;
};

} // namespace Tesserin::Gl
