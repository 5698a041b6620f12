#pragma once
// The GL side of a scene: its buffers and how to draw them. One implementation per drawing
// method; SceneDrawer sets the frame's state (matrices, light, material, blending) and picks
// one. Every function is called with the drawer's context current.

#include "scene/Camera.h"
#include "scene/Records.h"
#include "scene/Scene.h"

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
};

// Consecutive primitives that one draw call covers: `count` elements of batch `batch` from
// element `first`.
struct DrawSegment {
    int batch;
    std::size_t first;
    std::size_t count;
};

// `count` elements that follow each other in build order, all in batch `batch`.
struct BatchRun {
    int batch;
    std::size_t count;
};

// The draw calls that keep the build order across batches: neighbouring runs of one batch
// merge, and each run's elements follow the previous ones of its batch. With more than
// `maxSegments` segments the order is given up for one segment per batch (in batch order),
// so a scene that alternates kinds does not cost a draw call per primitive.
inline std::vector<DrawSegment> planSegments(const std::vector<BatchRun>& runs, int batchCount,
                                             std::size_t maxSegments = 1024) {
    std::vector<DrawSegment> segments;
    std::vector<std::size_t> filled(std::size_t(batchCount), 0);
    for (const BatchRun& run : runs) {
        if (run.count == 0)
            continue;
        if (!segments.empty() && segments.back().batch == run.batch)
            segments.back().count += run.count;
        else
            segments.push_back({run.batch, filled[std::size_t(run.batch)], run.count});
        filled[std::size_t(run.batch)] += run.count;
        if (segments.size() > maxSegments)
            break;
    }
    if (segments.size() > maxSegments) {
        segments.clear();
        std::vector<std::size_t> total(std::size_t(batchCount), 0);
        for (const BatchRun& run : runs)
            total[std::size_t(run.batch)] += run.count;
        for (int batch = 0; batch < batchCount; ++batch)
            if (total[std::size_t(batch)] > 0)
                segments.push_back({batch, 0, total[std::size_t(batch)]});
    }
    return segments;
}

} // namespace Tesserin::Gl
