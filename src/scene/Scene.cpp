/*
 * Fills and empties the store of primitives. Each add function appends the record to its kind's
 * array, widens the shared bounds by the points that span it, and calls noteAdded, which keeps the
 * total and the run list in step. The walk in build order relies on those runs alone, counting up
 * one index per kind, so a record appended without noteAdded would never be visited.
 */
#include "Scene.h"

#include <limits>

namespace Tesserin::Scene {

namespace {

void includeParallelepiped(Bounds& b, const Float3& base, const Float3& d1, const Float3& d2,
                           const Float3& d3) {
    // The three bits of corner choose the edges to add: corner 5 (binary 101) is base + d1 + d3,
    // and corner 0 is the base itself.
    for (int corner = 0; corner < 8; ++corner) {
        Float3 p = base;
        if (corner & 1)
            p += d1;
        if (corner & 2)
            p += d2;
        if (corner & 4)
            p += d3;
        b.include(p);
    }
}

void includeParallelogram(Bounds& b, const Float3& base, const Float3& d1, const Float3& d2) {
    b.include(base);
    b.include(base + d1);
    b.include(base + d2);
    b.include(base + d1 + d2);
}

} // namespace

void Scene::clear() {
    boxRecords.clear();
    gridRecords.clear();
    sphereRecords.clear();
    lineRecords.clear();
    dotRecords.clear();
    meshRecords.clear();
    orderRuns.clear();
    total = 0;
    allBounds = Bounds();
    settings = ViewSettings();
}

void Scene::reserve(Kind kind, std::size_t n) {
    switch (kind) {
    case Kind::Box:
        // vector::reserve takes a total capacity, not an increment, so the present size is added:
        // with 100 boxes stored and n = 50 this asks for 150.
        boxRecords.reserve(boxRecords.size() + n);
        break;
    case Kind::Grid:
        gridRecords.reserve(gridRecords.size() + n);
        break;
    case Kind::Sphere:
        sphereRecords.reserve(sphereRecords.size() + n);
        break;
    case Kind::Line:
        lineRecords.reserve(lineRecords.size() + n);
        break;
    case Kind::Dot:
        dotRecords.reserve(dotRecords.size() + n);
        break;
    case Kind::Mesh:
        meshRecords.reserve(meshRecords.size() + n);
        break;
    }
}

std::size_t Scene::count(Kind kind) const {
    switch (kind) {
    case Kind::Box:
        return boxRecords.size();
    case Kind::Grid:
        return gridRecords.size();
    case Kind::Sphere:
        return sphereRecords.size();
    case Kind::Line:
        return lineRecords.size();
    case Kind::Dot:
        return dotRecords.size();
    case Kind::Mesh:
        return meshRecords.size();
    }
    return 0;
}

void Scene::noteAdded(Kind kind) {
    ++total;
    if (!orderRuns.empty() && orderRuns.back().kind == kind &&
        orderRuns.back().count < std::numeric_limits<std::uint32_t>::max()) {
        ++orderRuns.back().count;
        return;
    }
    orderRuns.push_back({kind, 1});
}

void Scene::addBox(const BoxRecord& box) {
    boxRecords.push_back(box);
    includeParallelepiped(allBounds, box.base, box.dir1, box.dir2, box.dir3);
    noteAdded(Kind::Box);
}

void Scene::addGrid(const GridRecord& grid) {
    gridRecords.push_back(grid);
    includeParallelepiped(allBounds, grid.base, grid.dir1, grid.dir2, grid.dir3);
    noteAdded(Kind::Grid);
}

void Scene::addSphere(const SphereRecord& sphere) {
    sphereRecords.push_back(sphere);
    // Centre minus and plus the radius on every axis are opposite corners of the cube around the
    // sphere, which is all that axis-aligned bounds need.
    const Float3 r(sphere.radius, sphere.radius, sphere.radius);
    allBounds.include(sphere.center - r);
    allBounds.include(sphere.center + r);
    noteAdded(Kind::Sphere);
}

void Scene::addLine(const LineRecord& line) {
    lineRecords.push_back(line);
    allBounds.include(line.from);
    allBounds.include(line.to);
    noteAdded(Kind::Line);
}

void Scene::addDot(const DotRecord& dot) {
    dotRecords.push_back(dot);
    allBounds.include(dot.position);
    noteAdded(Kind::Dot);
}

void Scene::addMesh(const MeshRecord& mesh) {
    meshRecords.push_back(mesh);
    // Points blended linearly between the two parallelograms stay within the bounds of their eight
    // corners.
    includeParallelogram(allBounds, mesh.startBase, mesh.startDir1, mesh.startDir2);
    includeParallelogram(allBounds, mesh.endBase, mesh.endDir1, mesh.endDir2);
    noteAdded(Kind::Mesh);
}

} // namespace Tesserin::Scene
