#pragma once
// The scene for the fixed-function pipeline of contexts without instancing: every quad,
// triangle, line and point made from the scene's records as each frame draws them, and sent
// in chunks of bounded size. Written out once for the whole scene, the vertices of a million
// boxes would take a gigabyte on each side of the driver; this way the fallback needs little
// more than the scene itself.

#include "SceneBatches.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tesserin::Gl {

class PlainBatches : public SceneBatches {
public:
    PlainBatches();
    ~PlainBatches() override;
    PlainBatches(const PlainBatches&) = delete;
    PlainBatches& operator=(const PlainBatches&) = delete;

    void upload(const Tesserin::Scene::Scene& scene) override;
    void draw(const Tesserin::Scene::Camera& camera) override;
    void release() override;

private:
    // Boxes and meshes (quads), spheres (triangles), grids and lines, dots.
    enum Batch { Quads, Triangles, Lines, Points, batchCount };

    // One primitive of the scene, in the order its batch draws them.
    struct Primitive {
        std::uint32_t index;
        Tesserin::Scene::Kind kind;
    };
    void drawSegment(const DrawSegment& segment);

    // The vertices of the chunk being sent and the unit sphere, kept from frame to frame so
    // that drawing allocates nothing and works out no sphere again.
    struct Scratch;
    std::unique_ptr<Scratch> scratch;

    const Tesserin::Scene::Scene* scene = nullptr;
    std::vector<Primitive> order[batchCount];
    // Segments count primitives of their batch.
    std::vector<DrawSegment> segments;
};

} // namespace Tesserin::Gl
