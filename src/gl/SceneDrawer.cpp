#include "SceneDrawer.h"

#include "InstancedBatches.h"
#include "PlainBatches.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

// Major and minor version of the current context, from GL_VERSION ("4.5 (Compatibility
// Profile) Mesa ...", "OpenGL ES 3.2 ...").
bool contextVersion(const char* text, int& major, int& minor) {
    return text && std::sscanf(text, "%d.%d", &major, &minor) == 2;
}

// The view's light and material: one white light fixed to the viewer, specular highlights on
// every lit primitive, ambient and diffuse following each primitive's colour.
void setLightAndMaterial() {
    using L = ViewLighting;
    // Placed under an identity modelview, so it stays fixed to the viewer.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, L::sceneAmbient);
    glLightfv(GL_LIGHT0, GL_AMBIENT, L::ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, L::diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, L::specular);
    glLightfv(GL_LIGHT0, GL_POSITION, L::position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, L::materialSpecular);
    glMateriali(GL_FRONT, GL_SHININESS, L::shininess);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// Solids show both faces, translucent primitives blend over what was drawn before them, and
// edges, lines and points are smoothed.
void setRasterState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glLineWidth(1.0f);
    glPointSize(1.0f);
}

// The twelve edges of the box between `from` and `to`, as line vertex pairs.
struct PreviewVertex {
    Float3 position;
    float color[3];
};

void appendWireBox(std::vector<PreviewVertex>& out, const PreviewCorners& c, const Rgba& rgba) {
    const Float3 d = c.to - c.from;
    const Float3 o = c.from;
    const Float3 corners[8] = {o,
                               o + Float3(d.x, 0, 0),
                               o + Float3(d.x, d.y, 0),
                               o + Float3(0, d.y, 0),
                               o + Float3(0, 0, d.z),
                               o + Float3(d.x, 0, d.z),
                               o + Float3(d.x, d.y, d.z),
                               o + Float3(0, d.y, d.z)};
    static const int edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                  6, 7, 7, 4, 4, 0, 1, 5, 2, 6, 3, 7};
    for (int e : edges)
        out.push_back({corners[e], {rgba[0], rgba[1], rgba[2]}});
}

template <typename Record>
void appendPreviewed(std::vector<PreviewVertex>& out, const std::vector<Record>& records,
                     std::size_t index) {
    const Record& r = records[index];
    appendWireBox(out, previewCorners(r), r.color);
}

} // namespace

SceneDrawer::SceneDrawer() = default;
SceneDrawer::~SceneDrawer() = default;

bool SceneDrawer::initialize(bool allowInstancing) {
    ready = false;
    while (glGetError() != GL_NO_ERROR) {
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version) {
        refusalReason = "no current OpenGL context";
        return false;
    }
    if (std::strncmp(version, "OpenGL ES", 9) == 0) {
        refusalReason = "the context is OpenGL ES";
        return false;
    }
    if (!contextVersion(version, major, minor)) {
        refusalReason = "the OpenGL version is unreadable";
        return false;
    }
    if (major >= 3) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        GLint profile = 0;
        if (major > 3 || minor >= 2)
            glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        if ((profile & GL_CONTEXT_CORE_PROFILE_BIT) ||
            (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)) {
            refusalReason = "the context is a core profile without the fixed-function pipeline";
            return false;
        }
    }
    if (batches)
        batches->release();
    batches.reset();
    if (allowInstancing && (major > 3 || (major == 3 && minor >= 3))) {
        auto instanced = std::make_unique<InstancedBatches>();
        if (instanced->create()) {
            batches = std::move(instanced);
            drawMethod = Method::Instanced;
        }
    }
    if (!batches) {
        batches = std::make_unique<PlainBatches>();
        drawMethod = Method::PlainBuffers;
    }
    invalidate();
    refusalReason = "";
    ready = true;
    return true;
}

void SceneDrawer::release() {
    if (batches)
        batches->release();
    batches.reset();
    invalidate();
    ready = false;
}

void SceneDrawer::upload(const Tesserin::Scene::Scene& scene) {
    if (!ready)
        return;
    if (uploadedScene == &scene && uploadedCount == scene.count())
        return;
    batches->upload(scene);
    uploadedScene = &scene;
    uploadedCount = scene.count();
}

void SceneDrawer::beginFrame(const Camera& camera, const Rgba& background) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(background[0], background[1], background[2], background[3]);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(camera.projection().data());
    setLightAndMaterial();
    setRasterState();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(camera.modelView().data());
}

void SceneDrawer::draw(const Tesserin::Scene::Scene& scene, const Camera& camera,
                       const Rgba& background) {
    if (!ready)
        return;
    upload(scene);
    beginFrame(camera, background);
    batches->draw(camera);
}

void SceneDrawer::drawPreview(const Tesserin::Scene::Scene& scene, const Camera& camera,
                              const Rgba& background, std::size_t first, std::size_t step) {
    if (!ready)
        return;
    beginFrame(camera, background);
    if (step == 0)
        step = 1;
    std::vector<PreviewVertex> vertices;
    vertices.reserve((scene.count() / step + 1) * 24);
    // Walks the runs, jumping from one previewed primitive to the next.
    std::size_t runStart = 0, next = first;
    std::size_t nextIndex[kindCount] = {};
    for (const Run& run : scene.runs()) {
        const std::size_t kindStart = nextIndex[int(run.kind)];
        for (; next < runStart + run.count; next += step) {
            const std::size_t index = kindStart + (next - runStart);
            switch (run.kind) {
            case Kind::Box:
                appendPreviewed(vertices, scene.boxes(), index);
                break;
            case Kind::Grid:
                appendPreviewed(vertices, scene.grids(), index);
                break;
            case Kind::Sphere:
                appendPreviewed(vertices, scene.spheres(), index);
                break;
            case Kind::Line:
                appendPreviewed(vertices, scene.lines(), index);
                break;
            case Kind::Dot:
                appendPreviewed(vertices, scene.dots(), index);
                break;
            case Kind::Mesh:
                appendPreviewed(vertices, scene.meshes(), index);
                break;
            }
        }
        runStart += run.count;
        nextIndex[int(run.kind)] += run.count;
    }
    if (vertices.empty())
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(PreviewVertex), &vertices[0].position);
    glColorPointer(3, GL_FLOAT, sizeof(PreviewVertex), vertices[0].color);
    glDrawArrays(GL_LINES, 0, GLsizei(vertices.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LIGHTING);
}

} // namespace Tesserin::Gl
