/*
 * Draws the outline of a box as two line loops and separate segments, from vertices relative to
 * the base that draw() moves into place.
 */
#include "Grid.h"

#include <GL/gl.h>

namespace Tesserin::Gl {

Grid::Grid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3)
    : base(base), dir1(dir1), dir2(dir2), dir3(dir3) {
    boundFrom = base;
    boundTo = base + dir1 + dir2 + dir3;
}

Grid::Lines Grid::lines() const {
    return Tesserin::Scene::gridLines(Float3(), dir1, dir2, dir3);
}

void Grid::draw() const {
    const Lines l = lines();
    // Saves the matrix so that the translation to the base ends with this grid; without the
    // matching pop, later objects would be shifted too.
    glPushMatrix();
    glTranslatef(base.x, base.y, base.z);
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glColor4fv(color.data());
    glBegin(GL_LINE_LOOP);
    for (const Float3& v : l.bottomLoop)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (const Float3& v : l.topLoop)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
    glBegin(GL_LINES);
    for (const Float3& v : l.edges)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

} // namespace Tesserin::Gl
