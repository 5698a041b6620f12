#include "Object3D.h"

#include <GL/gl.h>

namespace QuorvaneCore::GLEngine {

namespace {

// The unit normal along `n`. A quad whose two edges are parallel has a zero cross product;
// GL_NORMALIZE would turn a zero normal into NaN, so such a quad takes the direction of its
// diagonals' cross product (which, for a triangle with a collapsed edge, is its true
// normal), and a quad with no area at all (invisible anyway) takes +z.
Float3 safeNormal(const Float3& n, const Float3& diagonals) {
    const Float3 u = n.normalized();
    if (u.isFinite() && u != Float3())
        return u;
    const Float3 v = diagonals.normalized();
    if (v.isFinite() && v != Float3())
        return v;
    return {0.0f, 0.0f, 1.0f};
}

} // namespace

void Object3D::setColor(const Float3& rgb, float alpha) {
    color = {rgb.x, rgb.y, rgb.z, alpha};
}

void Object3D::getBounds(Float3& from, Float3& to) const {
    from = boundFrom;
    to = boundTo;
}

Quad Object3D::quad(const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    const Float3 n = Float3::cross(b - a, d - a);
    return {safeNormal(n, Float3::cross(c - a, d - b)), {a, b, c, d}};
}

Quad Object3D::reversedQuad(const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    const Float3 n = Float3::cross(a - b, d - a);
    return {safeNormal(n, -Float3::cross(c - a, d - b)), {d, c, b, a}};
}

void Object3D::emitQuad(const Quad& q) {
    glNormal3f(q.normal.x, q.normal.y, q.normal.z);
    for (const Float3& v : q.vertices)
        glVertex3f(v.x, v.y, v.z);
}

void Object3D::drawQuad(const Float3& a, const Float3& b, const Float3& c, const Float3& d) {
    emitQuad(quad(a, b, c, d));
}

void Object3D::drawReversedQuad(const Float3& a, const Float3& b, const Float3& c,
                                const Float3& d) {
    emitQuad(reversedQuad(a, b, c, d));
}

void Object3D::beginLitSolid(const Float3& origin) const {
    static const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    glPushMatrix();
    glTranslatef(origin.x, origin.y, origin.z);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMateriali(GL_FRONT, GL_SHININESS, 127);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_QUADS);
    glColor4fv(color.data());
}

void Object3D::endLitSolid() {
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

} // namespace QuorvaneCore::GLEngine
