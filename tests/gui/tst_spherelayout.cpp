// The tessellated sphere of the scene's geometry against the quadric sphere the view draws,
// captured through OpenGL's feedback mode: the same corners, triangles and area.

#include "gui/view/EngineWidget.h"
#include "scene/Geometry.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSet>
#include <QTest>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

using Tesserin::Scene::Float3;

namespace {

// A corner rounded to a grid fine enough to tell the sphere's corners apart.
QString key(const Float3& p) {
    // Rounds to steps of 0.0001, so float noise from the two sources lands on one key: 0.216942
    // and 0.216938 both give 2169. Rounding to an integer also makes -0.0 and tiny negatives print
    // as 0.
    auto r = [](float v) { return QString::number(std::lround(v * 1e4f)); };
    return r(p.x) + ' ' + r(p.y) + ' ' + r(p.z);
}

// Half the length of the cross product of two edges. The length has no sign, so the winding of the
// corners does not matter to the sum.
double area(const Float3& a, const Float3& b, const Float3& c) {
    return 0.5 * double(Float3::cross(b - a, c - a).length());
}

} // namespace

// Needs a desktop OpenGL context with the fixed-function calls, and skips where there is none.
// Nothing is read back as pixels: feedback mode returns the transformed corners as numbers.
class TestSphereLayout : public QObject {
    Q_OBJECT

private slots:
    void matchesTheQuadricSphere() {
        QOpenGLContext context;
        QOffscreenSurface surface;
        if (!context.create())
            QSKIP("no OpenGL context");
        // The surface takes the format the context really got, which may differ from the one asked
        // for; makeCurrent() needs the two to be compatible.
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface) || context.isOpenGLES())
            QSKIP("no desktop OpenGL context");

        // Identity matrices and a 2x2 viewport: window = world + 1 in x and y, depth
        // (z + 1) / 2; nothing of a sphere of radius 0.5 is clipped.
        glViewport(0, 0, 2, 2);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Culled polygons would not reach the feedback buffer, and half the sphere would be
        // missing.
        glDisable(GL_CULL_FACE);
        // 65536 values are plenty: 7 x 7 facets make at most 98 triangles of 11 values each, 1078
        // in all.
        std::vector<GLfloat> buffer(1 << 16);
        // The buffer has to be set before feedback mode is entered. GL_3D stores x, y and z for
        // each corner, without colour or texture.
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluSphere(quadric, 0.5, 7, 7);
        gluDeleteQuadric(quadric);
        // Leaving feedback mode returns the number of values written, or a negative number if the
        // buffer overflowed, so the check below covers both an empty and a cut-off capture.
        const GLint used = glRenderMode(GL_RENDER);
        context.doneCurrent();
        QVERIFY(used > 0);

        QSet<QString> glCorners;
        int glTriangles = 0;
        double glArea = 0.0;
        // Each record is a token, a corner count n and 3n coordinates. The body moves i past all
        // of them, so the loop header has no step.
        for (GLint i = 0; i < used;) {
            const GLint token = GLint(buffer[i++]);
            QCOMPARE(token, GLint(GL_POLYGON_TOKEN));
            const int n = int(buffer[i++]);
            std::vector<Float3> polygon;
            // Undoes the window mapping above: x = 1.5 becomes 0.5, and depth 0.75 becomes 0.5.
            for (int k = 0; k < n; ++k, i += 3)
                polygon.emplace_back(buffer[i] - 1.0f, buffer[i + 1] - 1.0f,
                                     buffer[i + 2] * 2.0f - 1.0f);
            for (const Float3& p : polygon)
                glCorners.insert(key(p));
            // Splits the polygon as a fan from corner 0: four corners give (0, 1, 2) and (0, 2,
            // 3). The count is then the same whether the driver reports quads whole or as
            // triangles.
            for (int k = 1; k + 1 < n; ++k, ++glTriangles)
                glArea += area(polygon[0], polygon[k], polygon[k + 1]);
        }

        std::vector<Tesserin::Scene::Triangle> ours;
        Tesserin::Scene::appendSphereTriangles(ours, {}, 0.5f);
        QSet<QString> ourCorners;
        double ourArea = 0.0;
        // Triangles repeat the corners they share; the set keeps each once, as it did for the
        // captured ones.
        for (const auto& t : ours) {
            for (const Float3& p : t.vertices)
                ourCorners.insert(key(p));
            ourArea += area(t.vertices[0], t.vertices[1], t.vertices[2]);
        }
        QCOMPARE(int(ours.size()), glTriangles);
        QCOMPARE(ourCorners, glCorners);
        QVERIFY(std::abs(ourArea - glArea) < 1e-4);
    }
};

int main(int argc, char** argv) {
    Tesserin::Gui::EngineWidget::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestSphereLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spherelayout.moc"
