#pragma once
// Scene: the geometry of one build, kept once. Per primitive kind a contiguous array of
// compact records in build order, the runs that give the build order across kinds (blending
// of translucent primitives depends on it), the bounds of everything, and the script's view
// settings. The OpenGL view, the headless renderer and the file writers all read it.

#include "Bounds.h"
#include "Records.h"
#include "ViewSettings.h"

#include "base/math/Float4x4.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tesserin::Scene {

using Tesserin::Base::Math::Float4x4;

class Scene {
public:
    // Empties every array, the runs, the bounds and the view settings.
    void clear();
    // Room for `count` more primitives of `kind`, so a large build does not reallocate.
    void reserve(Kind kind, std::size_t count);

    void addBox(const BoxRecord& box);
    void addGrid(const GridRecord& grid);
    void addSphere(const SphereRecord& sphere);
    void addLine(const LineRecord& line);
    void addDot(const DotRecord& dot);
    void addMesh(const MeshRecord& mesh);

    const std::vector<BoxRecord>& boxes() const { return boxRecords; }
    const std::vector<GridRecord>& grids() const { return gridRecords; }
    const std::vector<SphereRecord>& spheres() const { return sphereRecords; }
    const std::vector<LineRecord>& lines() const { return lineRecords; }
    const std::vector<DotRecord>& dots() const { return dotRecords; }
    const std::vector<MeshRecord>& meshes() const { return meshRecords; }

    // All primitives, and those of one kind.
    std::size_t count() const { return total; }
    std::size_t count(Kind kind) const;
    bool isEmpty() const { return total == 0; }
    // Names the scene's contents, so that a drawer can tell whether it has them already: new
    // for every scene made and at every clear(), never reused, even by a scene made where an
    // earlier one stood. Records are only ever appended, so with count() it tells them apart.
    std::uint64_t contentsIdentity() const { return identity; }

    // Build order across kinds: consecutive primitives of one kind form one run; within a
    // kind the records are already in build order.
    const std::vector<Run>& runs() const { return orderRuns; }
    // Calls visit(kind, index) for every primitive in build order, `index` into its kind's
    // array.
    template <typename Visit> void forEachInBuildOrder(Visit&& visit) const;

    // Encloses every corner, end point and sphere of the scene; empty for an empty scene.
    const Bounds& bounds() const { return allBounds; }

    ViewSettings& viewSettings() { return settings; }
    const ViewSettings& viewSettings() const { return settings; }

private:
    void noteAdded(Kind kind);
    static std::uint64_t freshIdentity();

    std::vector<BoxRecord> boxRecords;
    std::vector<GridRecord> gridRecords;
    std::vector<SphereRecord> sphereRecords;
    std::vector<LineRecord> lineRecords;
    std::vector<DotRecord> dotRecords;
    std::vector<MeshRecord> meshRecords;
    std::vector<Run> orderRuns;
    std::size_t total = 0;
    std::uint64_t identity = freshIdentity();
    Bounds allBounds;
    ViewSettings settings;
};

template <typename Visit> void Scene::forEachInBuildOrder(Visit&& visit) const {
    std::size_t next[kindCount] = {};
    for (const Run& run : orderRuns) {
        std::size_t& index = next[int(run.kind)];
        for (std::uint32_t i = 0; i < run.count; ++i)
            visit(run.kind, index++);
    }
}

} // namespace Tesserin::Scene
