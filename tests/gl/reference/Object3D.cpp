/*
 * Keeps the colour and bounds that primitives share, and wraps lit solids in fixed-function GL
 * state. beginLitSolid() leaves a quad block open, emitQuad() fills it and endLitSolid() closes
 * it, so they must run in that order.
 */
#include "Object3D.h"

#include <GL/gl.h>

namespace Tesserin::Gl {

void Object3D::setColor(const Float3& rgb, float alpha) {
    color = {rgb.x, rgb.y, rgb.z, alpha};
}

void Object3D::getBounds(Float3& from, Float3& to) const {
    from = boundFrom;
    to = boundTo;
}

void Object3D::emitQuad(const Quad& q) {
    glNormal3f(q.normal.x, q.normal.y, q.normal.z);
    for (const Float3& v : q.vertices)
        glVertex3f(v.x, v.y, v.z);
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
    // The tracked parameters are chosen before tracking is enabled; otherwise the current colour
    // would first be written to whichever were selected earlier.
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

} // namespace Tesserin::Gl
