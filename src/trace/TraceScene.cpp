/*
 * Turns a scene's records into an Embree scene for rays to be traced against, and maps a hit's
 * geometry and primitive numbers back to the record's colour. create() makes the device, the
 * constructor hooks up the memory count, and build() settles the line radius before it fills,
 * attaches and commits the geometries, since curves and dots read that radius. Embree's errors
 * gather in one place during the build; if there is one, the half-built object is dropped along
 * with its scene and device.
 */
#include "TraceScene.h"

#include "BoxGeometry.h"

#include "scene/Geometry.h"

#include <QElapsedTimer>

#include <cstring>
#include <mutex>

namespace Tesserin::Trace {

namespace {

using Tesserin::Base::Math::Float3;
using Tesserin::Scene::Kind;

// Lines and grid edges are this thick against the diagonal of the structure, dots twice so.
constexpr float thinness = 0.0012f;

// Laid out as Embree's FLOAT4 vertex for round curves and sphere points: the position, then the
// radius.
struct Vertex4 {
    float x, y, z, r;
};

// Embree reports its errors to the device, from whichever thread met them; the first of a
// build is kept.
struct FirstError {
    std::mutex lock;
    QString text;
};

// Later errors are often only consequences of the first, so they are dropped; an empty text means
// none has come yet.
void reportError(void* first, RTCError code, const char* text) {
    auto* out = static_cast<FirstError*>(first);
    const std::lock_guard<std::mutex> hold(out->lock);
    if (out->text.isEmpty())
        out->text = code == RTC_ERROR_OUT_OF_MEMORY
                        ? QStringLiteral("out of memory")
                        : QString::fromUtf8(text ? text : "Embree failed");
}

} // namespace

std::unique_ptr<TraceScene> TraceScene::create(const Scene::Scene& scene, QString& error) {
    RTCDevice device = rtcNewDevice("verbose=0");
    if (!device) {
        // With no device to ask, a null one gives the error of the failed creation.
        error = QStringLiteral("Embree could not start: ") +
                QString::number(int(rtcGetDeviceError(nullptr)));
        return nullptr;
    }
    // From here the object owns the device, so a failed build releases it through the destructor.
    std::unique_ptr<TraceScene> traced(new TraceScene(scene, device));
    if (!traced->build(error))
        return nullptr;
    return traced;
}

TraceScene::TraceScene(const Scene::Scene& scene_, RTCDevice device_)
    : scene(scene_), device(device_) {
    // Embree calls this from its own threads with the change in bytes, negative when it frees,
    // hence the atomic counters.
    rtcSetDeviceMemoryMonitorFunction(
        device,
        [](void* self, ssize_t bytes, bool) {
            auto* traced = static_cast<TraceScene*>(self);
            const std::int64_t now = traced->heldBytes += bytes;
            std::int64_t peak = traced->peakBytes.load();
            // A failed exchange reloads peak, so the loop ends once this thread's figure is stored
            // or another has stored one as high: with now at 300 and peak raised from 200 to 350
            // meanwhile, nothing is written.
            while (now > peak && !traced->peakBytes.compare_exchange_weak(peak, now)) {
            }
            // False would make Embree give up the allocation.
            return true;
        },
        this);
}

TraceScene::~TraceScene() {
    if (embreeScene)
        rtcReleaseScene(embreeScene);
    // Last, since freeing still reports to the counters, which live until this body has ended.
    rtcReleaseDevice(device);
}

const Scene::Rgba& TraceScene::colour(unsigned geomID, unsigned primID) const {
    // The reverse of attach(), which gives each geometry its kind as ID. The divisors below must
    // match the primitives made per record.
    switch (Kind(geomID)) {
    case Kind::Box:
        return scene.boxes()[primID].color;
    case Kind::Sphere:
        return scene.spheres()[primID].color;
    case Kind::Mesh:
        // Four quads a mesh: primitive 6 belongs to mesh 1.
        return scene.meshes()[primID / 4].color;
    case Kind::Line:
        return scene.lines()[primID].color;
    case Kind::Grid:
        // Twelve edges a grid: primitive 25 belongs to grid 2.
        return scene.grids()[primID / 12].color;
    case Kind::Dot:
        break;
    }
    return scene.dots()[primID].color;
}

bool TraceScene::build(QString& error) {
    QElapsedTimer timer;
    timer.start();
    FirstError deviceError;
    rtcSetDeviceErrorFunction(device, reportError, &deviceError);
    const Scene::Bounds& bounds = scene.bounds();
    // A diagonal of 100 gives lines a radius of 0.12. An empty scene or a single point gives 0,
    // which would make lines and dots vanish, so the bare factor stands in.
    lineRadius = bounds.empty ? 0.0f : thinness * bounds.size().length();
    if (!(lineRadius > 0.0f))
        lineRadius = thinness;

    auto anyTranslucent = [](const auto& records) {
        for (const auto& record : records)
            if (record.color[3] < 1.0f)
                return true;
        return false;
    };
    translucent = anyTranslucent(scene.boxes()) || anyTranslucent(scene.spheres()) ||
                  anyTranslucent(scene.meshes()) || anyTranslucent(scene.lines()) ||
                  anyTranslucent(scene.grids()) || anyTranslucent(scene.dots());

    embreeScene = rtcNewScene(device);
    rtcSetSceneBuildQuality(embreeScene, RTC_BUILD_QUALITY_MEDIUM);
    // Robust traversal gives up a little speed so that rays do not slip through the edges between
    // neighbouring primitives.
    rtcSetSceneFlags(embreeScene, RTC_SCENE_FLAG_ROBUST);
    if (!scene.boxes().empty())
        attach(newBoxGeometry(device, scene.boxes().data(), scene.boxes().size()), Kind::Box);
    if (!scene.spheres().empty()) {
        // Embree reads the sphere records in place, one record's size apart, so they must neither
        // move nor change while this object lives.
        RTCGeometry spheres = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
        // Centre and radius lie side by side at the start of each record.
        rtcSetSharedGeometryBuffer(spheres, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4,
                                   scene.spheres().data(), 0, sizeof(Scene::SphereRecord),
                                   scene.spheres().size());
        rtcCommitGeometry(spheres);
        attach(spheres, Kind::Sphere);
    }
    if (!scene.meshes().empty())
        attach(meshGeometry(), Kind::Mesh);
    if (!scene.lines().empty())
        attach(curveGeometry(Kind::Line), Kind::Line);
    if (!scene.grids().empty())
        attach(curveGeometry(Kind::Grid), Kind::Grid);
    if (!scene.dots().empty())
        attach(dotGeometry(), Kind::Dot);
    // A geometry that failed has already left its error, so the costly commit is spared.
    if (deviceError.text.isEmpty())
        rtcCommitScene(embreeScene);
    // Counts the filling of the buffers as well as the commit, and is set on failure too.
    seconds = double(timer.nsecsElapsed()) * 1e-9;
    // deviceError is local to this call, so Embree must forget its address before the return.
    rtcSetDeviceErrorFunction(device, nullptr, nullptr);
    if (!deviceError.text.isEmpty()) {
        error = QStringLiteral("the path tracer could not build the scene: ") + deviceError.text;
        return false;
    }
    return true;
}

void TraceScene::attach(RTCGeometry geometry, Scene::Kind kind) {
    // Null means a buffer could not be had; build() learns of it from the recorded error.
    if (!geometry)
        return;
    rtcAttachGeometryByID(embreeScene, geometry, unsigned(kind));
    // The scene holds its own reference, so ours can go.
    rtcReleaseGeometry(geometry);
}

RTCGeometry TraceScene::meshGeometry() {
    const std::vector<Scene::MeshRecord>& meshes = scene.meshes();
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_QUAD);
    // Room for exactly four faces of four corners a mesh, which is what the loop below must write.
    auto* vertices = static_cast<float*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                3 * sizeof(float), 16 * meshes.size()));
    auto* quads = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT4,
                                4 * sizeof(unsigned), 4 * meshes.size()));
    if (!vertices || !quads) {
        rtcReleaseGeometry(geometry);
        return nullptr;
    }
    // Corners are not shared between faces: the indices simply count up, 0 to 15 for the first
    // mesh and 16 to 31 for the second.
    unsigned next = 0;
    for (const Scene::MeshRecord& mesh : meshes) {
        const auto faces =
            Scene::meshQuads(mesh.startBase, mesh.startDir1, mesh.startDir2,
                             mesh.endBase - mesh.startBase, mesh.endDir1, mesh.endDir2);
        for (const Scene::Quad& face : faces)
            for (const Float3& corner : face.vertices) {
                *vertices++ = corner.x;
                *vertices++ = corner.y;
                *vertices++ = corner.z;
                *quads++ = next++;
            }
    }
    rtcCommitGeometry(geometry);
    return geometry;
}

RTCGeometry TraceScene::curveGeometry(Scene::Kind kind) {
    const bool grids = kind == Kind::Grid;
    const std::size_t count = grids ? scene.grids().size() : scene.lines().size();
    const std::size_t segmentsEach = grids ? 12 : 1;
    const std::size_t verticesEach = 2 * segmentsEach;
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_ROUND_LINEAR_CURVE);
    auto* vertices = static_cast<Vertex4*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4,
                                sizeof(Vertex4), verticesEach * count));
    auto* starts = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT,
                                sizeof(unsigned), segmentsEach * count));
    // No segment has a neighbour: each ends in a round cap of its own.
    auto* flags = static_cast<unsigned char*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_FLAGS, 0, RTC_FORMAT_UCHAR,
                                sizeof(unsigned char), segmentsEach * count));
    if (!vertices || !starts || !flags) {
        rtcReleaseGeometry(geometry);
        return nullptr;
    }
    std::memset(flags, 0, segmentsEach * count);
    const float r = lineRadius;
    auto put = [&](const Float3& p) { *vertices++ = {p.x, p.y, p.z, r}; };
    if (!grids) {
        for (std::size_t i = 0; i < count; ++i) {
            const Scene::LineRecord& line = scene.lines()[i];
            put(line.from);
            put(line.to);
            starts[i] = unsigned(2 * i);
        }
    } else {
        // Corner c is base + (c & 1)·dir1 + (c & 2)·dir2 + (c & 4)·dir3; the twelve edges join
        // the corners that differ in one bit. A segment runs from its start vertex to the
        // next, so every edge has a pair of its own.
        static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (std::size_t i = 0; i < count; ++i) {
            const Scene::GridRecord& grid = scene.grids()[i];
            // Corner 5, binary 101, is base + dir1 + dir3.
            auto corner = [&](int c) {
                return grid.base + grid.dir1 * float(c & 1) + grid.dir2 * float((c >> 1) & 1) +
                       grid.dir3 * float((c >> 2) & 1);
            };
            for (int e = 0; e < 12; ++e) {
                put(corner(edges[e][0]));
                put(corner(edges[e][1]));
                // Each grid has 24 vertices: edge 3 of grid 2 is segment 27 and starts at vertex
                // 54.
                starts[12 * i + e] = unsigned(24 * i + 2 * e);
            }
        }
    }
    rtcCommitGeometry(geometry);
    return geometry;
}

RTCGeometry TraceScene::dotGeometry() {
    const std::vector<Scene::DotRecord>& dots = scene.dots();
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
    auto* vertices = static_cast<Vertex4*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4, sizeof(Vertex4), dots.size()));
    if (!vertices) {
        rtcReleaseGeometry(geometry);
        return nullptr;
    }
    // A dot's record gives only the position here, so the vertices are written out with a radius
    // instead of being shared as the spheres' are.
    for (const Scene::DotRecord& dot : dots)
        *vertices++ = {dot.position.x, dot.position.y, dot.position.z, 2.0f * lineRadius};
    rtcCommitGeometry(geometry);
    return geometry;
}

} // namespace Tesserin::Trace
