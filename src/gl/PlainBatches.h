#pragma once
// The scene for the fixed-function pipeline of contexts without instancing: every quad,
// triangle, line and point made from the scene's records as each frame draws them, and sent
// in chunks of bounded size. Written out once for the whole scene, the vertices of a million
// boxes would take a gigabyte on each side of the driver; this way the fallback needs little
// more than the scene itself.

#include "SceneBatches.h"

#include <cstdint>
#include <vector>

namespace Tesserin::Gl {

class PlainBatches : public SceneBatches {
public:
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

    const Tesserin::Scene::Scene* scene = nullptr;
    std::vector<Primitive> order[batchCount];
    // Segments count primitives of their batch.
    std::vector<DrawSegment> segments;
};

} // namespace Tesserin::Gl
