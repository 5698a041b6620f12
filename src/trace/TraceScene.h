#pragma once
// TraceScene: a retained scene as Embree geometry, one geometry per primitive kind with the
// kind as its geometry ID. Boxes and spheres are read from the scene's own records; meshes
// (quads), lines and grid edges (thin round curves) and dots (small spheres) need vertices
// of their own. The scene must outlive it.

#include "scene/Records.h"
#include "scene/Scene.h"

#include <embree3/rtcore.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tesserin::Trace {

class TraceScene {
public:
    // Null, with `error` set, when Embree cannot build it (no device, out of memory).
    static std::unique_ptr<TraceScene> create(const Scene::Scene& scene, QString& error);
    ~TraceScene();
    TraceScene(const TraceScene&) = delete;
    TraceScene& operator=(const TraceScene&) = delete;

    RTCScene handle() const { return embreeScene; }
    // The colour of the primitive Embree reported.
    const Scene::Rgba& colour(unsigned geomID, unsigned primID) const;
    // The radius of lines, grid edges and dots: thin against the whole structure.
    float thinRadius() const { return lineRadius; }
    // Whether any primitive lets light through (alpha below 1).
    bool hasTranslucency() const { return translucent; }
    // The bytes Embree holds for the scene now, and at most while building, as its memory
    // callback reports them (it leaves out the geometry objects themselves).
    std::int64_t embreeBytes() const { return heldBytes.load(); }
    std::int64_t embreePeakBytes() const { return peakBytes.load(); }
    // The seconds the acceleration structure took.
    double buildSeconds() const { return seconds; }

private:
    TraceScene(const Scene::Scene& scene, RTCDevice device);
    bool build(QString& error);
    void attach(RTCGeometry geometry, Scene::Kind kind);
    RTCGeometry meshGeometry();
    RTCGeometry curveGeometry(Scene::Kind kind);
    RTCGeometry dotGeometry();

    const Scene::Scene& scene;
    RTCDevice device;
    RTCScene embreeScene = nullptr;
    float lineRadius = 0.0f;
    bool translucent = false;
    double seconds = 0.0;
    std::atomic<std::int64_t> heldBytes{0};
    std::atomic<std::int64_t> peakBytes{0};
};

} // namespace Tesserin::Trace
