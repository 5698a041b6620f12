#include "PathTracer.h"

#include "VectorMaths.h"

#include <cmath>
#include <limits>

namespace Tesserin::Trace {

namespace {

constexpr float pi = 3.14159265358979f;
// Translucent sheets a ray passes through before it counts as stopped.
constexpr int mostLayers = 64;
// Past the set bounces a path goes on with this many times its remaining weight as its
// chance (at most 1). Light in the gaps of a dense structure comes mostly after many bounces:
// paths stopped as soon as their weight falls are too noisy there, and the longer paths cost
// less than the samples they save.
constexpr float rouletteKeep = 2.0f;

Float3 cosineDirection(const Float3& n, SampleRandom& random) {
    const auto [a, b] = random.nextPair();
    const float r = std::sqrt(a);
    float sine, cosine;
    sinCosOfTurn(b, sine, cosine);
    Float3 t, s;
    frameAround(n, t, s);
    return (t * (r * cosine) + s * (r * sine) + n * std::sqrt(1.0f - a)).normalized();
}

// The offset grows with the coordinates because the spacing of floats does: with an epsilon of
// 1e-4 and a largest magnitude of 1000 it is 1.1e-3. Without it a new ray could hit the surface it
// starts from.
float offsetFor(const Float3& p, float epsilon) {
    return epsilon * (1.0f + largestMagnitude(p) * 1e-2f);
}

} // namespace

PathTracer::PathTracer(const TraceScene& scene_, const WorldLights& lights_)
    : scene(scene_), lights(lights_) {
    frameAround(lights.toSun, sunAcross, sunUp);
}

float PathTracer::skyRadiance(const Float3& direction) const {
    if (lights.sky == Sky::Constant)
        return lights.skyRadiance;
    // The gradient runs from the full radiance at the zenith through half at the horizon to 0
    // straight down.
    return lights.skyRadiance * (0.5f + 0.5f * dot(direction, lights.up));
}

float PathTracer::openGroundRadiance() const {
    // A white diffuse plane under the whole upper sky and the sun: the sky's cosine-weighted
    // integral over the hemisphere (pi·L for a constant sky; 5/6 of it for the gradient) and
    // the sun's cosine term, over pi.
    const float sky =
        lights.sky == Sky::Constant ? lights.skyRadiance : lights.skyRadiance * (5.0f / 6.0f);
    const float sun = lights.sunIrradiance * std::max(0.0f, dot(lights.toSun, lights.up)) / pi;
    return sky + sun;
}

// Takes the closer of Embree's hit and the ground plane, which is not part of the Embree scene. On
// false, `hit` is left unset and must not be read.
bool PathTracer::nearest(const Float3& origin, const Float3& direction, float tFar,
                         Hit& hit) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit query;
    query.ray.org_x = origin.x;
    query.ray.org_y = origin.y;
    query.ray.org_z = origin.z;
    query.ray.dir_x = direction.x;
    query.ray.dir_y = direction.y;
    query.ray.dir_z = direction.z;
    query.ray.tnear = 0.0f;
    query.ray.tfar = tFar;
    query.ray.time = 0.0f;
    query.ray.mask = ~0u;
    query.ray.id = 0;
    query.ray.flags = 0;
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    query.hit.primID = RTC_INVALID_GEOMETRY_ID;
    query.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene.handle(), &context, &query);

    bool found = false;
    if (query.hit.geomID != RTC_INVALID_GEOMETRY_ID) {
        // Embree shortens tfar to the hit; as the direction has unit length, this is also the
        // distance.
        hit.t = query.ray.tfar;
        Float3 n = Float3(query.hit.Ng_x, query.hit.Ng_y, query.hit.Ng_z).normalized();
        // Turned against the ray, so that adding an offset along the normal stays on the near side
        // and subtracting it crosses the surface.
        hit.normal = dot(n, direction) > 0.0f ? -n : n;
        hit.colour = scene.colour(query.hit.geomID, query.hit.primID);
        hit.ground = false;
        found = true;
    }
    if (lights.ground) {
        // Only from above: a camera under the structure looks through the ground.
        const float height = dot(origin, lights.up) - lights.groundHeight;
        const float falling = dot(direction, lights.up);
        if (height > 0.0f && falling < 0.0f) {
            // From a height of 2, a direction falling by 0.5 per unit meets the plane at t = 4.
            const float t = -height / falling;
            // hit.t has a value only once Embree found something; otherwise the ray's own end is
            // the limit.
            if (t < (found ? hit.t : tFar)) {
                hit.t = t;
                hit.normal = lights.up;
                hit.colour = {1.0f, 1.0f, 1.0f, 1.0f};
                hit.ground = true;
                found = true;
            }
        }
    }
    return found;
}

Float3 PathTracer::sampleSun(SampleRandom& random) const {
    // Uniform over the cone of the sun's disc.
    const auto [a, b] = random.nextPair();
    const float cosine = 1.0f - a * (1.0f - lights.sunCosine);
    const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    float across, up;
    sinCosOfTurn(b, up, across);
    return (sunAcross * (sine * across) + sunUp * (sine * up) + lights.toSun * cosine).normalized();
}

bool PathTracer::blocked(const Float3& origin, const Float3& direction) const {
    // The plane has no edge, so a descending ray that starts above it must meet it, and Embree
    // need not be asked.
    if (lights.ground && dot(direction, lights.up) < 0.0f &&
        dot(origin, lights.up) > lights.groundHeight)
        return true;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray;
    ray.org_x = origin.x;
    ray.org_y = origin.y;
    ray.org_z = origin.z;
    ray.dir_x = direction.x;
    ray.dir_y = direction.y;
    ray.dir_z = direction.z;
    ray.tnear = 0.0f;
    ray.tfar = std::numeric_limits<float>::infinity();
    ray.time = 0.0f;
    ray.mask = ~0u;
    ray.id = 0;
    ray.flags = 0;
    rtcOccluded1(scene.handle(), &context, &ray);
    // rtcOccluded1 marks a hit by setting tfar to minus infinity and leaves it alone otherwise.
    return ray.tfar < 0.0f;
}

// Multiplies what each sheet lets through instead of choosing at random as radiance() does: two
// sheets of alpha 0.5 give 0.25. Running out of layers counts as full shadow.
float PathTracer::transmittance(Float3 origin, const Float3& direction) const {
    // Opaque scenes need only know whether anything is in the way.
    if (lights.clay || !scene.hasTranslucency())
        return blocked(origin, direction) ? 0.0f : 1.0f;
    float through = 1.0f;
    for (int layer = 0; layer < mostLayers; ++layer) {
        Hit hit;
        if (!nearest(origin, direction, std::numeric_limits<float>::infinity(), hit))
            return through;
        if (hit.ground || lights.clay)
            return 0.0f;
        through *= 1.0f - std::clamp(hit.colour[3], 0.0f, 1.0f);
        if (through <= 0.0f)
            return 0.0f;
        const Float3 p = origin + direction * hit.t;
        // The normal faces the ray, so this starts the next search just behind the sheet.
        origin = p - hit.normal * offsetFor(p, lights.epsilon);
    }
    return 0.0f;
}

Float3 PathTracer::radiance(Float3 origin, Float3 direction, float tFar, SampleRandom& random,
                            FirstSurface* first, int& rays) const {
    if (first)
        *first = FirstSurface();
    Float3 light(0.0f, 0.0f, 0.0f);
    Float3 weight(1.0f, 1.0f, 1.0f);
    bool fromCamera = true;
    int layers = 0;
    for (int bounce = 0;;) {
        Hit hit;
        if (!nearest(origin, direction, tFar, hit)) {
            const Float3 beyond = fromCamera && !lights.showSky ? times(weight, lights.background)
                                                                : weight * skyRadiance(direction);
            if (fromCamera && first)
                first->direct = beyond;
            return light + beyond;
        }
        ++rays;
        const Float3 p = origin + direction * hit.t;
        const float offset = offsetFor(p, lights.epsilon);
        Float3 albedo;
        if (hit.ground) {
            // The ground takes the dimension of a translucent surface's choice, so that a
            // sample's dimensions keep their use whatever it hits.
            random.skip();
            if (fromCamera) {
                // The shadow catcher: the background times the light this point gets against
                // what it would get with nothing above it.
                const float open = openGroundRadiance();
                weight = open > 0.0f ? lights.background * (1.0f / open) : Float3();
                albedo = Float3(1.0f, 1.0f, 1.0f);
            } else {
                albedo = lights.background * 0.8f;
            }
        } else {
            const float alpha = lights.clay ? 1.0f : std::clamp(hit.colour[3], 0.0f, 1.0f);
            bool passes = false;
            if (alpha < 1.0f)
                passes = random.next() >= alpha;
            else
                random.skip(); // as the ground does
            if (passes) {
                // Through the sheet, with its colour unchanged.
                if (++layers > mostLayers)
                    return light;
                origin = p - hit.normal * offset;
                tFar = std::isinf(tFar) ? tFar : tFar - hit.t;
                continue;
            }
            albedo = lights.clay ? Float3(clayAlbedo, clayAlbedo, clayAlbedo)
                                 : Float3(std::clamp(hit.colour[0], 0.0f, 1.0f),
                                          std::clamp(hit.colour[1], 0.0f, 1.0f),
                                          std::clamp(hit.colour[2], 0.0f, 1.0f));
        }
        const bool firstSurface = fromCamera;
        fromCamera = false;
        const Float3 start = p + hit.normal * offset;
        if (lights.sunIrradiance > 0.0f) {
            const Float3 toSun = sampleSun(random);
            const float cosine = dot(hit.normal, toSun);
            if (cosine > 0.0f) {
                ++rays;
                const float through = transmittance(start, toSun);
                if (through > 0.0f)
                    light += times(weight, albedo) * (lights.sunIrradiance * cosine * through / pi);
            }
        }
        if (firstSurface && first)
            *first = {times(weight, albedo), hit.normal, p, light};
        weight = times(weight, albedo);
        ++bounce;
        if (bounce > mostBounces)
            return light;
        if (bounce > lights.bounces) {
            const float keep = std::min(1.0f, rouletteKeep * largest(weight));
            if (!(random.next() < keep))
                return light;
            weight = weight * (1.0f / keep);
        }
        origin = start;
        direction = cosineDirection(hit.normal, random);
        tFar = std::numeric_limits<float>::infinity();
    }
}

} // namespace Tesserin::Trace
