/*
 * Draws one segment with lighting off and switches it on again afterwards; the bounds are the two
 * end points, unsorted.
 */
#include "Line.h"

#include <GL/gl.h>

namespace Tesserin::Gl {

Line::Line(const Float3& from, const Float3& to) : from(from), to(to) {
    boundFrom = from;
    boundTo = to;
}

void Line::draw() const {
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glColor4fv(color.data());
    glBegin(GL_LINES);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

} // namespace Tesserin::Gl
