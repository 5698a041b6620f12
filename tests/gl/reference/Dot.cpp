/*
 * Draws one point with lighting switched off before it and on again afterwards; both bounds equal
 * the position.
 */
#include "Dot.h"

#include <GL/gl.h>

namespace Tesserin::Gl {

Dot::Dot(const Float3& position) : position(position) {
    boundFrom = position;
    boundTo = position;
}

void Dot::draw() const {
    glDisable(GL_LIGHTING);
    glColor4fv(color.data());
    glBegin(GL_POINTS);
    glVertex3f(position.x, position.y, position.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

} // namespace Tesserin::Gl
