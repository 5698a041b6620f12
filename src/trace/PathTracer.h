#pragma once
// PathTracer: the light arriving along one camera ray. Surfaces are diffuse in their
// primitive's colour and let (1 - alpha) of the light through as thin sheets; light comes from
// a sun of some angular size (sampled at every bounce) and a sky (found by the bounces). An
// optional ground plane catches shadows: seen from the camera it shows the background,
// darkened by as much as the structure shades it.

#include "SampleRandom.h"
#include "TraceScene.h"
#include "TraceSettings.h"

#include "base/math/Float3.h"

namespace Tesserin::Trace {

// The settings turned into world terms for one camera.
struct WorldLights {
    Float3 toSun;          // unit
    float sunCosine = 1.0; // cosine of the sun's angular radius
    float sunIrradiance = 0.0f;
    Float3 up; // unit: the world's up, the sky's zenith and the ground's normal
    Sky sky = Sky::Gradient;
    float skyRadiance = 0.0f;
    bool showSky = false;
    bool ground = false;
    float groundHeight = 0.0f; // along `up`
    Float3 background;
    bool clay = false;
    int bounces = 3;
    float epsilon = 1e-4f; // how far new rays start off a surface
};

// What a camera path found at the first surface that scattered it, for the denoiser: all the
// light the path brings back is `direct` plus `factor` times what reached that surface by
// later bounces. A path that met no surface has a factor of 0 and all its light direct.
struct FirstSurface {
    Float3 factor;   // the surface's albedo (the ground's shadow-catching ratio)
    Float3 normal;   // unit, facing the camera
    Float3 position; // in the world
    Float3 direct;   // from the sun there, or the background or sky seen past everything
};

class PathTracer {
public:
    PathTracer(const TraceScene& scene, const WorldLights& lights);

    // The radiance toward the camera along origin + t·direction, t in [0, tFar) (`direction`
    // unit length), what the path found at its first surface where `first` is given, and the
    // rays it traced that met something, with every one toward the sun (through translucent
    // sheets or not), added to `rays`: what the path cost.
    Float3 radiance(Float3 origin, Float3 direction, float tFar, SampleRandom& random,
                    FirstSurface* first, int& rays) const;

    // The sky's radiance from `direction`.
    float skyRadiance(const Float3& direction) const;
    // What an unshaded white ground sends back: the reference its shadows are measured
    // against.
    float openGroundRadiance() const;

private:
    struct Hit {
        float t;
        Float3 normal; // unit, facing the ray
        Scene::Rgba colour;
        bool ground;
    };
    bool nearest(const Float3& origin, const Float3& direction, float tFar, Hit& hit) const;
    // The fraction of the sun's light that reaches `origin` along `direction`.
    float transmittance(Float3 origin, const Float3& direction) const;
    // Whether anything at all lies along the ray.
    bool blocked(const Float3& origin, const Float3& direction) const;
    Float3 sampleSun(SampleRandom& random) const;

    const TraceScene& scene;
    WorldLights lights;
    Float3 sunAcross, sunUp; // with lights.toSun, a frame about the sun's centre
};

} // namespace Tesserin::Trace
