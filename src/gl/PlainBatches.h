#pragma once
// The scene as plain vertex buffers for the fixed-function pipeline: every quad, triangle,
// line and point written out once per build, drawn with a few glDrawArrays calls. For
// contexts without instancing.

#include "SceneBatches.h"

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

    struct Buffer {
        unsigned int name = 0;
        std::size_t vertices = 0;
    };
    Buffer buffers[batchCount];
    std::vector<DrawSegment> segments;
};

} // namespace Tesserin::Gl
