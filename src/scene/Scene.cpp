#include "Scene.h"

#include "base/memory/HugePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

namespace Tesserin::Scene {

namespace {

// The extremes of the eight corners, per axis: the base plus the edges that point below (or
// above) it. Adding a zero is exact and rounding keeps order, so this gives the very values
// of the extreme corners.
void includeParallelepiped(Bounds& b, const Float3& base, const Float3& d1, const Float3& d2,
                           const Float3& d3) {
    auto below = [](float v) { return std::min(v, 0.0f); };
    auto above = [](float v) { return std::max(v, 0.0f); };
    const Float3 low(base.x + below(d1.x) + below(d2.x) + below(d3.x),
                     base.y + below(d1.y) + below(d2.y) + below(d3.y),
                     base.z + below(d1.z) + below(d2.z) + below(d3.z));
    const Float3 high(base.x + above(d1.x) + above(d2.x) + above(d3.x),
                      base.y + above(d1.y) + above(d2.y) + above(d3.y),
                      base.z + above(d1.z) + above(d2.z) + above(d3.z));
    b.include(low);
    b.include(high);
}

void includeParallelogram(Bounds& b, const Float3& base, const Float3& d1, const Float3& d2) {
    b.include(base);
    b.include(base + d1);
    b.include(base + d2);
    b.include(base + d1 + d2);
}

using Base::Memory::hugePageSize;

// A large array grows eightfold up to this size, and doubles past it.
constexpr std::size_t eightfoldUpTo = std::size_t(64) << 20;

// Appends `record`, growing the room when it is full as std::vector does, but with the new
// room of a large array in huge pages before anything is copied into it. A large array grows
// eightfold at first: only the pages written are ever faulted in, so the larger room costs
// address space rather than memory, and a million boxes are copied and faulted in three
// times (1, 8 and 64 MiB) instead of seven. Past 64 MiB it doubles, so that the address space
// stays within twice the records.
template <typename Record> void append(std::vector<Record>& records, const Record& record) {
    const std::size_t bytes = records.capacity() * sizeof(Record);
    if (records.size() == records.capacity() && bytes >= hugePageSize / 2) {
        std::vector<Record> larger;
        larger.reserve(records.capacity() * (bytes < eightfoldUpTo ? 8 : 2));
        Base::Memory::preferHugePages(larger.data(), larger.capacity() * sizeof(Record));
        larger.insert(larger.end(), records.begin(), records.end());
        records.swap(larger);
    }
    records.push_back(record);
}

} // namespace

std::uint64_t Scene::freshIdentity() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void Scene::clear() {
    identity = freshIdentity();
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
    append(boxRecords, box);
    includeParallelepiped(allBounds, box.base, box.dir1, box.dir2, box.dir3);
    noteAdded(Kind::Box);
}

void Scene::addGrid(const GridRecord& grid) {
    append(gridRecords, grid);
    includeParallelepiped(allBounds, grid.base, grid.dir1, grid.dir2, grid.dir3);
    noteAdded(Kind::Grid);
}

void Scene::addSphere(const SphereRecord& sphere) {
    append(sphereRecords, sphere);
    const Float3 r(sphere.radius, sphere.radius, sphere.radius);
    allBounds.include(sphere.center - r);
    allBounds.include(sphere.center + r);
    noteAdded(Kind::Sphere);
}

void Scene::addLine(const LineRecord& line) {
    append(lineRecords, line);
    allBounds.include(line.from);
    allBounds.include(line.to);
    noteAdded(Kind::Line);
}

void Scene::addDot(const DotRecord& dot) {
    append(dotRecords, dot);
    allBounds.include(dot.position);
    noteAdded(Kind::Dot);
}

void Scene::addMesh(const MeshRecord& mesh) {
    append(meshRecords, mesh);
    includeParallelogram(allBounds, mesh.startBase, mesh.startDir1, mesh.startDir2);
    includeParallelogram(allBounds, mesh.endBase, mesh.endDir1, mesh.endDir2);
    noteAdded(Kind::Mesh);
}

} // namespace Tesserin::Scene
