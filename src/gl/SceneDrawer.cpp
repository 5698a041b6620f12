/*
 * Decides whether the current GL context can show a scene, then draws each frame on it, either in
 * full or as a quick preview. A successful initialize() leaves a batches object that full frames
 * go through, while previews read the scene directly and need no upload. Both kinds of frame start
 * in beginFrame(), which sets the fixed-function state afresh, so little depends on what was drawn
 * before. Identity and count pairs remember which contents the batches and the preview buffer
 * hold, and invalidate() resets the identities so that both are filled again. GL objects are freed
 * by release() or by a later successful initialize(), with the context current.
 */
#include "SceneDrawer.h"

#include "InstancedBatches.h"
#include "PlainBatches.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

// Major and minor version of the current context, from GL_VERSION ("4.5 (Compatibility
// Profile) Mesa ...", "OpenGL ES 3.2 ...").
bool contextVersion(const char* text, int& major, int& minor) {
    // Both numbers must stand at the very start: "4.5 (Compatibility..." gives 4 and 5, while
    // "OpenGL ES 3.2" matches nothing and returns false, as null text does.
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
    // The GL rescales normals to unit length after the modelview transform, so a camera matrix
    // that scales does not change the brightness.
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, L::materialSpecular);
    glMateriali(GL_FRONT, GL_SHININESS, L::shininess);
    // Chosen before the enable below, because enabling colour tracking copies the current colour
    // at once into whichever material parameters are selected.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// Solids show both faces, translucent primitives blend over what was drawn before them, and
// edges, lines and points are smoothed.
void setRasterState() {
    glEnable(GL_DEPTH_TEST);
    // A fragment at exactly the stored depth fails, so where surfaces coincide the one drawn first
    // stays.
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
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_POINT_SPRITE);
}

// The twelve edges of the box between `from` and `to`, as line vertex pairs.
struct PreviewVertex {
    Float3 position;
    float color[3];
};

void appendWireBox(std::vector<PreviewVertex>& out, const PreviewCorners& c, const Rgba& rgba) {
    const Float3 d = c.to - c.from;
    const Float3 o = c.from;
    // Corners 0 to 3 go round the face at from.z, and 4 to 7 repeat them at to.z, so corner i + 4
    // lies across from corner i. The edge table relies on this numbering.
    const Float3 corners[8] = {o,
                               o + Float3(d.x, 0, 0),
                               o + Float3(d.x, d.y, 0),
                               o + Float3(0, d.y, 0),
                               o + Float3(0, 0, d.z),
                               o + Float3(d.x, 0, d.z),
                               o + Float3(d.x, d.y, d.z),
                               o + Float3(0, d.y, d.z)};
    // Index pairs: four edges round the first face, four round the second, then the four that join
    // them.
    static const int edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                  6, 7, 7, 4, 4, 0, 1, 5, 2, 6, 3, 7};
    for (int e : edges)
        out.push_back({corners[e], {rgba[0], rgba[1], rgba[2]}});
}

// One primitive of a large preview: the middle of its preview corners, in its colour.
struct PreviewPoint {
    Float3 position;
    unsigned char color[4];
};

unsigned char channel(float c) {
    return static_cast<unsigned char>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

template <typename Record> void appendPoint(std::vector<PreviewPoint>& out, const Record& r) {
    const PreviewCorners c = previewCorners(r);
    // The alpha is fixed at 255, so even a translucent primitive's point covers what lies behind
    // it under the blending beginFrame() leaves on.
    out.push_back({(c.from + c.to) * 0.5f,
                   {channel(r.color[0]), channel(r.color[1]), channel(r.color[2]), 255}});
}

template <typename Record>
void appendPreviewed(std::vector<PreviewVertex>& out, const std::vector<Record>& records,
                     std::size_t index) {
    const Record& r = records[index];
    appendWireBox(out, previewCorners(r), r.color);
}

} // namespace

// Constructor and destructor are defined here because the header only declares SceneBatches, and
// unique_ptr needs the complete type to delete it.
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
    // Tested before the version is parsed, since an ES string does not start with a number and
    // would otherwise be refused as unreadable.
    if (std::strncmp(version, "OpenGL ES", 9) == 0) {
        refusalReason = "the context is OpenGL ES";
        return false;
    }
    if (!contextVersion(version, major, minor)) {
        refusalReason = "the OpenGL version is unreadable";
        return false;
    }
    // Context flags can be queried from 3.0 and the profile mask from 3.2; asking an older context
    // would raise a GL error. On 3.1 the profile therefore stays 0 and the flag alone decides.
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
    // Reached only once the new context is accepted. The old batches must release their GL objects
    // before reset() drops the last pointer to them.
    if (batches)
        batches->release();
    batches.reset();
    if (previewBuffer)
        glDeleteBuffers(1, &previewBuffer);
    previewBuffer = 0;
    // Version 3.3 or 4.0 passes, 3.2 does not. If create() fails, batches stays null and the plain
    // method below takes over.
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
    // The new batches hold nothing yet; without this, a scene matching the last identity and count
    // would be skipped by upload() and not reach them.
    invalidate();
    refusalReason = "";
    // From here batches is not null, which is why upload() and draw() test only this flag before
    // using it.
    ready = true;
    return true;
}

int SceneDrawer::mostSamples() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return most;
}

void SceneDrawer::release() {
    if (batches)
        batches->release();
    if (previewBuffer)
        glDeleteBuffers(1, &previewBuffer);
    previewBuffer = 0;
    batches.reset();
    invalidate();
    ready = false;
}

void SceneDrawer::upload(const Tesserin::Scene::Scene& scene) {
    if (!ready)
        return;
    // The count is compared as well as the identity, so primitives added under the same identity
    // still cause a new upload.
    if (uploadedScene == scene.contentsIdentity() && uploadedCount == scene.count())
        return;
    batches->upload(scene);
    uploadedScene = scene.contentsIdentity();
    uploadedCount = scene.count();
}

std::size_t SceneDrawer::boxesDrawnAsPoints() const {
    return batches ? batches->pointsDrawn() : 0;
}

std::size_t SceneDrawer::boxPointsSent() const {
    return batches ? batches->boxPointsSent() : 0;
}

std::size_t SceneDrawer::boxesLeftHidden() const {
    return batches ? batches->boxesLeftHidden() : 0;
}

std::size_t SceneDrawer::chunksQueried() const {
    return batches ? batches->chunksQueried() : 0;
}

void SceneDrawer::beginFrame(const Camera& camera, const Rgba& background) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(background[0], background[1], background[2], background[3]);
    // glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
    // depths.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(camera.projection().data());
    setLightAndMaterial();
    setRasterState();
    // Must follow setLightAndMaterial(), which leaves an identity modelview. The light position
    // was already transformed when it was set, so loading the camera's matrix does not move it.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(camera.modelView().data());
}

void SceneDrawer::draw(const Tesserin::Scene::Scene& scene, const Camera& camera,
                       const Rgba& background) {
    if (!ready)
        return;
    upload(scene);
    beginFrame(camera, background);
    // The settings are handed over on each frame, so batches newly made by initialize() receive
    // them too.
    batches->setPointPixels(pointPixels);
    batches->setMostBoxesPerPoint(mostBoxesPerPoint);
    batches->setHiddenChunksCulled(cullHidden);
    batches->draw(camera);
}

void SceneDrawer::drawPreview(const Tesserin::Scene::Scene& scene, const Camera& camera,
                              const Rgba& background) {
    if (!ready)
        return;
    beginFrame(camera, background);
    // Without lighting the vertex colours reach the screen unshaded. Colour tracking stays off
    // after the preview until the next beginFrame() turns it on.
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    // A scene of 5000 primitives still gets wire boxes, 120,000 vertices rebuilt each frame; 5001
    // switches to the buffered points.
    if (scene.count() <= previewWireBoxes)
        drawWireBoxes(scene);
    else
        drawPoints(scene);
    glEnable(GL_LIGHTING);
}

void SceneDrawer::drawWireBoxes(const Tesserin::Scene::Scene& scene) {
    std::vector<PreviewVertex> vertices;
    vertices.reserve(scene.count() * 24);
    scene.forEachInBuildOrder([&](Kind kind, std::size_t index) {
        switch (kind) {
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
    });
    if (vertices.empty())
        return;
    // With no buffer bound, the pointers below are read as memory addresses rather than buffer
    // offsets. The vertices are consumed during glDrawArrays, so the local vector lives long
    // enough.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(PreviewVertex), &vertices[0].position);
    glColorPointer(3, GL_FLOAT, sizeof(PreviewVertex), vertices[0].color);
    glDrawArrays(GL_LINES, 0, GLsizei(vertices.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void SceneDrawer::drawPoints(const Tesserin::Scene::Scene& scene) {
    if (!previewBuffer)
        glGenBuffers(1, &previewBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, previewBuffer);
    if (previewScene != scene.contentsIdentity() || previewCount != scene.count()) {
        std::vector<PreviewPoint> points;
        points.reserve(scene.count());
        scene.forEachInBuildOrder([&](Kind kind, std::size_t index) {
            switch (kind) {
            case Kind::Box:
                return appendPoint(points, scene.boxes()[index]);
            case Kind::Grid:
                return appendPoint(points, scene.grids()[index]);
            case Kind::Sphere:
                return appendPoint(points, scene.spheres()[index]);
            case Kind::Line:
                return appendPoint(points, scene.lines()[index]);
            case Kind::Dot:
                return appendPoint(points, scene.dots()[index]);
            case Kind::Mesh:
                return appendPoint(points, scene.meshes()[index]);
            }
        });
        // glBufferData copies the points, so the vector can go, and later frames of the same
        // contents skip this block.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(PreviewPoint)),
                     points.data(), GL_STATIC_DRAW);
        previewScene = scene.contentsIdentity();
        previewCount = scene.count();
    }
    // Plain square pixels: smoothing or multisampling would only dim them.
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_MULTISAMPLE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With previewBuffer bound, the pointer arguments are byte offsets into it.
    glVertexPointer(3, GL_FLOAT, sizeof(PreviewPoint),
                    reinterpret_cast<const void*>(offsetof(PreviewPoint, position)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PreviewPoint),
                   reinterpret_cast<const void*>(offsetof(PreviewPoint, color)));
    glDrawArrays(GL_POINTS, 0, GLsizei(previewCount));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Unbound so that later client-memory pointers are not taken as offsets into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // beginFrame() does not set multisampling, so it has to be turned back on here for the next
    // full frame.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POINT_SMOOTH);
}

} // namespace Tesserin::Gl
