/*
 * Draws a sphere through a GLU quadric that lives as long as the object; if none could be
 * allocated, draw() does nothing.
 */
#include "Sphere.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace Tesserin::Gl {

Sphere::Sphere(const Float3& center, float radius)
    : center(center), radius(radius), quadric(gluNewQuadric()) {
    const Float3 r(radius, radius, radius);
    boundFrom = center - r;
    boundTo = center + r;
    // gluNewQuadric only allocates (no GL call), so this is safe without a context.
    if (quadric)
        gluQuadricDrawStyle(quadric, GLU_FILL);
}

Sphere::~Sphere() {
    if (quadric)
        gluDeleteQuadric(quadric);
}

void Sphere::draw() const {
    if (!quadric)
        return;
    // Set on the material itself: endLitSolid() leaves colour tracking off, so a glColor call
    // would not reach the lighting.
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, color.data());
    if (needsBlending())
        glEnable(GL_BLEND);
    glPushMatrix();
    glTranslatef(center.x, center.y, center.z);
    gluSphere(quadric, radius, 7, 7);
    glPopMatrix();
}

} // namespace Tesserin::Gl
