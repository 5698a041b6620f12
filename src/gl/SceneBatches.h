#pragma once
// The GL side of a scene: its buffers and how to draw them. One implementation per drawing
// method; SceneDrawer sets the frame's state (matrices, light, material, blending) and picks
// one. Every function is called with the drawer's context current.

#include "scene/Camera.h"
#include "scene/Records.h"
#include "scene/Scene.h"

#include "SegmentPlan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tesserin::Gl {

// The view's one light, fixed to the viewer, and the material every lit primitive shares:
// ambient and diffuse follow the primitive's colour.
struct ViewLighting {
    static constexpr float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f}; // OpenGL's default
    static constexpr float ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    static constexpr float diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static constexpr float specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    // In eye coordinates.
    static constexpr float position[4] = {-55.0f, -25.0f, 20.0f, 1.0f};
    static constexpr float materialSpecular[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    static constexpr int shininess = 127;
};

class SceneBatches {
public:
    virtual ~SceneBatches() = default;
    // Replaces what the buffers hold with `scene`.
    virtual void upload(const Tesserin::Scene::Scene& scene) = 0;
    // Draws what was uploaded, in build order, under the frame's state (the camera's matrices
    // loaded, the light placed, blending and smoothing set).
    virtual void draw(const Tesserin::Scene::Camera& camera) = 0;
    // Frees the buffers and programs.
    virtual void release() = 0;
    // Opaque boxes that span at most `pixels` device pixels may be drawn a point each, where
    // the method can (0: never).
    virtual void setPointPixels(double pixels) { (void)pixels; }
    // How many boxes the last frame drew as points.
    virtual std::size_t pointsDrawn() const { return 0; }
    // Up to how many consecutive boxes one such point may hold (1, 2 or 4), where the method
    // can.
    virtual void setMostBoxesPerPoint(int boxes) { (void)boxes; }
    // How many points the last frame drew those boxes as.
    virtual std::size_t boxPointsSent() const { return 0; }
    // Whether chunks of opaque boxes hidden behind nearer ones are left out, where the method
    // can; the picture is the same either way.
    virtual void setHiddenChunksCulled(bool cull) { (void)cull; }
    // How many boxes the last frame left out as hidden.
    virtual std::size_t boxesLeftHidden() const { return 0; }
    // How many chunks the last frame tested in a query for being hidden.
    virtual std::size_t chunksQueried() const { return 0; }
};

} // namespace Tesserin::Gl
