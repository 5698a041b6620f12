#pragma once
// The scene as per-instance records for OpenGL 3.3: each kind's records go to the GL as they
// are (the scene's own arrays, no copy per vertex), and a small vertex shader per kind turns
// an instance into its corners, normals and lit colour, reproducing the fixed-function
// light and material the view always drew with. One instanced draw call per run of a kind.

#include "SceneBatches.h"

#include <vector>

namespace QuorvaneCore::GLEngine {

class InstancedBatches : public SceneBatches {
public:
    // Compiles the programs; false (with everything freed) where the driver refuses them.
    bool create();
    void upload(const Tesserin::Scene::Scene& scene) override;
    void draw(const Tesserin::Scene::Camera& camera) override;
    void release() override;

private:
    struct Program {
        unsigned int name = 0;
        int modelView = -1, projection = -1, normalMatrix = -1;
    };

    void setCamera(const Program& program, const Tesserin::Scene::Camera& camera) const;
    // Points the instance attributes of `kind` at its records from instance `first` on.
    void pointAttributes(Tesserin::Scene::Kind kind, std::size_t first) const;
    void drawSegment(const DrawSegment& segment);

    Program programs[Tesserin::Scene::kindCount];
    unsigned int records[Tesserin::Scene::kindCount] = {};
    unsigned int solidIndices = 0; // the two triangles of each quad of a box or mesh
    unsigned int sphereNormals = 0;
    int sphereVertices = 0;
    std::vector<DrawSegment> segments;
};

} // namespace QuorvaneCore::GLEngine
