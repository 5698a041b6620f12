#pragma once
// SceneDrawer: draws a retained scene with OpenGL into whatever context is current. The
// window's view and the headless renderer both draw through it, so they give the same
// picture. It needs no widget: hand it a current desktop OpenGL context with the
// compatibility (fixed-function) pipeline, a scene, a camera (which carries the viewport)
// and a background colour.
//
// The scene goes to the GL once per build, in a few buffers, and each frame is a handful of
// draw calls: per-instance records with small shaders where the context has OpenGL 3.3
// (boxes, grids, spheres, lines, dots and meshes each one instanced draw), plain vertex
// buffers with the fixed-function pipeline otherwise. Either way the lights, materials,
// smoothing, blending and order are those the view has always drawn with.

#include "scene/Camera.h"
#include "scene/Records.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tesserin::Gl {

class SceneBatches;

class SceneDrawer {
public:
    SceneDrawer();
    // Frees nothing on the GL side: call release() with the context current first.
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // How the scene reaches the GL.
    enum class Method { Instanced, PlainBuffers };

    // With the context current: checks that it is desktop OpenGL with the fixed-function
    // pipeline (not OpenGL ES, not a core profile) and picks the drawing method; `allowed`
    // instancing is used where the context has OpenGL 3.3. False where the context cannot
    // draw the scene: the drawer then draws nothing. Safe to call again.
    bool initialize(bool allowInstancing = true);
    bool isReady() const { return ready; }
    Method method() const { return drawMethod; }
    // Why initialize() refused the context; empty when it accepted it.
    const char* refusal() const { return refusalReason; }
    // With the context of initialize() current: frees every buffer and program.
    void release();

    // The next upload() or draw() sends the scene again, whatever it holds. Other contents (a
    // new build, a cleared scene, more primitives) are noticed without it.
    void invalidate() { uploadedScene = previewScene = noScene; }
    // Sends the scene to the GL if its contents are not the ones last sent.
    void upload(const Tesserin::Scene::Scene& scene);

    // Clears to `background` and draws the scene as `camera` sees it, on the camera's device
    // viewport.
    void draw(const Tesserin::Scene::Scene& scene, const Tesserin::Scene::Camera& camera,
              const Tesserin::Scene::Rgba& background);
    // The fast preview of every primitive, unlit, in one draw call: clears, then draws a wire
    // box between each primitive's preview corners where the scene has at most
    // previewWireBoxes primitives, else one point at the middle of each (kept in a buffer
    // until the scene changes).
    void drawPreview(const Tesserin::Scene::Scene& scene, const Tesserin::Scene::Camera& camera,
                     const Tesserin::Scene::Rgba& background);
    static constexpr std::size_t previewWireBoxes = 5000;

    // Opaque boxes with volume that look no wider than `pixels` device pixels (an upper
    // bound of it, per chunk of boxes) are drawn as one point each that covers the samples of
    // their facing faces, where the context has GLSL 4.00: a frame of a million boxes costs a
    // fraction of drawing them face by face, and the picture differs by a level or two in a
    // few pixels. 0 draws every box face by face.
    void setPointPixels(double pixels) { pointPixels = pixels; }
    static constexpr double defaultPointPixels = 3.0;
    // How many boxes the last frame drew as points.
    std::size_t boxesDrawnAsPoints() const;
    // One such point holds two or four consecutive boxes where their union still looks that
    // small and the driver has room for them (up to 4, the default; 1: a point a box): the
    // software renderer pays for every point. The picture is the same to a level or two.
    void setMostBoxesPerPoint(int boxes) { mostBoxesPerPoint = boxes; }
    // How many points the last frame drew those boxes as.
    std::size_t boxPointsSent() const;
    // Chunks of opaque boxes hidden behind nearer ones are left out (the default); the
    // picture is the same either way.
    void setHiddenChunksCulled(bool cull) { cullHidden = cull; }
    // How many boxes the last frame left out as hidden.
    std::size_t boxesLeftHidden() const;
    // How many chunks the last frame tested in a query for being hidden.
    std::size_t chunksQueried() const;

    // The multisampling samples a pixel the view and the pictures draw with unless told
    // otherwise.
    static constexpr int defaultSamples = 4;
    // The most samples a pixel the current context draws; a target asking for more gets
    // this many.
    static int mostSamples();

private:
    void beginFrame(const Tesserin::Scene::Camera& camera, const Tesserin::Scene::Rgba& background);

    bool ready = false;
    Method drawMethod = Method::PlainBuffers;
    const char* refusalReason = "";
    double pointPixels = defaultPointPixels;
    int mostBoxesPerPoint = 4;
    bool cullHidden = true;
    // What was last sent: the scene's contents identity (noScene: nothing) and its count.
    static constexpr std::uint64_t noScene = 0;
    std::uint64_t uploadedScene = noScene;
    std::size_t uploadedCount = 0;
    std::unique_ptr<SceneBatches> batches;
    // The preview's points, for previewCount primitives of previewScene.
    unsigned int previewBuffer = 0;
    std::uint64_t previewScene = noScene;
    std::size_t previewCount = 0;

    void drawWireBoxes(const Tesserin::Scene::Scene& scene);
    void drawPoints(const Tesserin::Scene::Scene& scene);
};

} // namespace Tesserin::Gl
