/*
 * Intersects rays with boxes given by a corner and three edge vectors. newBoxGeometry registers
 * three callbacks with Embree: one reports a box's axis-aligned bounds, and the other two pass
 * each active ray to hitBox. hitBox clips the ray against three pairs of parallel faces, or turns
 * to hitParallelogram where the edges span next to no volume. The callbacks read the caller's
 * array through the user pointer, so that array must stay in place as long as the geometry is in
 * use.
 */
#include "BoxGeometry.h"

#include "VectorMaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tesserin::Trace {

namespace {

// A box whose frame has a determinant this small against its edges is flat.
constexpr float flatness = 1e-7f;

// A flattened box: the parallelogram at `base` spanned by the two longest-crossing edges.
bool hitParallelogram(const Float3& base, const Float3& a, const Float3& b, const Float3& origin,
                      const Float3& direction, float tNear, float tFar, float& t, Float3& normal) {
    const Float3 n = cross(a, b);
    const float facing = dot(n, direction);
    // A ray parallel to the plane has no single crossing point, and the division below would be by
    // zero.
    if (facing == 0.0f)
        return false;
    const float hit = dot(n, base - origin) / facing;
    // Written as a negation so that a NaN distance counts as a miss.
    if (!(hit > tNear && hit < tFar))
        return false;
    const Float3 rel = origin + direction * hit - base;
    const float nn = dot(n, n);
    // With rel = u·a + v·b, cross(rel, b) is u·n because b crossed with itself vanishes; the dot
    // product with n over n·n then leaves u. The next line gets v the same way from a.
    const float u = dot(cross(rel, b), n) / nn;
    const float v = dot(cross(a, rel), n) / nn;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return false;
    t = hit;
    // A flat box has no inside, so the normal is simply turned against the ray.
    normal = facing < 0.0f ? n : -n;
    return true;
}

void boxBounds(const RTCBoundsFunctionArguments* args) {
    const auto* boxes = static_cast<const Scene::BoxRecord*>(args->geometryUserPtr);
    const Scene::BoxRecord& box = boxes[args->primID];
    Float3 low = box.base, high = box.base;
    // Corner 0 is the base, already in low and high. The bits of corner pick the edges to add, so
    // 6 is base + dir2 + dir3.
    for (int corner = 1; corner < 8; ++corner) {
        Float3 p = box.base;
        if (corner & 1)
            p += box.dir1;
        if (corner & 2)
            p += box.dir2;
        if (corner & 4)
            p += box.dir3;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    RTCBounds* out = args->bounds_o;
    out->lower_x = low.x;
    out->lower_y = low.y;
    out->lower_z = low.z;
    out->upper_x = high.x;
    out->upper_y = high.y;
    out->upper_z = high.z;
}

void boxIntersect(const RTCIntersectFunctionNArguments* args) {
    const auto* boxes = static_cast<const Scene::BoxRecord*>(args->geometryUserPtr);
    const Scene::BoxRecord& box = boxes[args->primID];
    for (unsigned int i = 0; i < args->N; ++i) {
        // Embree marks the active rays of a packet with -1; the others must be left untouched.
        if (args->valid[i] != -1)
            continue;
        RTCRayN* ray = RTCRayHitN_RayN(args->rayhit, args->N);
        RTCHitN* hit = RTCRayHitN_HitN(args->rayhit, args->N);
        const Float3 origin(RTCRayN_org_x(ray, args->N, i), RTCRayN_org_y(ray, args->N, i),
                            RTCRayN_org_z(ray, args->N, i));
        const Float3 direction(RTCRayN_dir_x(ray, args->N, i), RTCRayN_dir_y(ray, args->N, i),
                               RTCRayN_dir_z(ray, args->N, i));
        float t = 0.0f;
        Float3 normal;
        if (!hitBox(box, origin, direction, RTCRayN_tnear(ray, args->N, i),
                    RTCRayN_tfar(ray, args->N, i), t, normal))
            continue;
        // tfar is the far limit passed to hitBox, so once it is shortened to this hit, boxes
        // tested later count only if they are closer.
        RTCRayN_tfar(ray, args->N, i) = t;
        RTCHitN_Ng_x(hit, args->N, i) = normal.x;
        RTCHitN_Ng_y(hit, args->N, i) = normal.y;
        RTCHitN_Ng_z(hit, args->N, i) = normal.z;
        RTCHitN_u(hit, args->N, i) = 0.0f;
        RTCHitN_v(hit, args->N, i) = 0.0f;
        RTCHitN_primID(hit, args->N, i) = args->primID;
        RTCHitN_geomID(hit, args->N, i) = args->geomID;
        RTCHitN_instID(hit, args->N, i, 0) = args->context->instID[0];
    }
}

void boxOccluded(const RTCOccludedFunctionNArguments* args) {
    const auto* boxes = static_cast<const Scene::BoxRecord*>(args->geometryUserPtr);
    const Scene::BoxRecord& box = boxes[args->primID];
    for (unsigned int i = 0; i < args->N; ++i) {
        if (args->valid[i] != -1)
            continue;
        RTCRayN* ray = args->ray;
        const Float3 origin(RTCRayN_org_x(ray, args->N, i), RTCRayN_org_y(ray, args->N, i),
                            RTCRayN_org_z(ray, args->N, i));
        const Float3 direction(RTCRayN_dir_x(ray, args->N, i), RTCRayN_dir_y(ray, args->N, i),
                               RTCRayN_dir_z(ray, args->N, i));
        float t = 0.0f;
        Float3 normal;
        // A tfar of negative infinity is Embree's mark for an occluded ray. Any hit in range will
        // do, so the distance and normal are dropped.
        if (hitBox(box, origin, direction, RTCRayN_tnear(ray, args->N, i),
                   RTCRayN_tfar(ray, args->N, i), t, normal))
            RTCRayN_tfar(ray, args->N, i) = -std::numeric_limits<float>::infinity();
    }
}

} // namespace

bool hitBox(const Scene::BoxRecord& box, const Float3& origin, const Float3& direction, float tNear,
            float tFar, float& t, Float3& normal) {
    // The rows of the frame's inverse, up to 1/det: the gradients of u, v and w.
    const Float3 rows[3] = {cross(box.dir2, box.dir3), cross(box.dir3, box.dir1),
                            cross(box.dir1, box.dir2)};
    // The signed volume of the box. It is negative for a mirrored frame, and multiplying the rows
    // by 1/det below puts their signs right again.
    const float det = dot(box.dir1, rows[0]);
    // Against the product of the edge lengths, squared on both sides to spare the roots.
    const float squares =
        dot(box.dir1, box.dir1) * dot(box.dir2, box.dir2) * dot(box.dir3, box.dir3);
    // Dividing out the edge lengths leaves only the angles between the edges to count: a thin box
    // of 1 × 1 × 1e-8 with square corners is not flat, while three edges in one plane are. An edge
    // of length zero makes both sides 0 and is flat too.
    if (!(det * det > flatness * flatness * squares)) {
        const Float3* edges[3] = {&box.dir1, &box.dir2, &box.dir3};
        // Each row is the cross product of the two other edges, so the longest row marks the pair
        // spanning the largest parallelogram. With dir3 zero only rows[2] is non-zero, widest is
        // 2, and the edges taken are 0 and 1.
        int widest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (dot(rows[axis], rows[axis]) > dot(rows[widest], rows[widest]))
                widest = axis;
        // Edges that all lie along one line, or are all zero, span no surface to hit.
        if (!(dot(rows[widest], rows[widest]) > 0.0f))
            return false;
        return hitParallelogram(box.base, *edges[(widest + 1) % 3], *edges[(widest + 2) % 3],
                                origin, direction, tNear, tFar, t, normal);
    }
    const float inverse = 1.0f / det;
    const Float3 rel = origin - box.base;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1, leaveAxis = -1;
    bool enterLow = false, leaveLow = false;
    for (int axis = 0; axis < 3; ++axis) {
        // The origin's coordinate along this edge and its change per unit of t; the two faces lie
        // at 0 and 1. With at = -1 and speed = 0.5 the ray meets the low face at t = 2 and the
        // high face at t = 4.
        const float at = dot(rows[axis], rel) * inverse;
        const float speed = dot(rows[axis], direction) * inverse;
        // The ray runs parallel to these two faces: it either misses the box for every t or is not
        // limited by this axis.
        if (speed == 0.0f) {
            if (at < 0.0f || at > 1.0f)
                return false;
            continue;
        }
        const float tLow = -at / speed;
        const float tHigh = (1.0f - at) / speed;
        const bool lowFirst = tLow < tHigh;
        const float near = lowFirst ? tLow : tHigh;
        const float far = lowFirst ? tHigh : tLow;
        // The ray is inside the box only while it is between all three pairs of faces, so the
        // latest entry and the earliest exit count, each kept with its face for the normal.
        if (near > enter) {
            enter = near;
            enterAxis = axis;
            enterLow = lowFirst;
        }
        if (far < leave) {
            leave = far;
            leaveAxis = axis;
            leaveLow = !lowFirst;
        }
    }
    // The ray leaves one pair of faces before it has entered another, so it passes the box by.
    if (!(enter <= leave))
        return false;
    int axis = 0;
    bool low = false;
    // From an origin inside the box the entry lies behind tNear, and the hit is the face through
    // which the ray leaves.
    if (enter > tNear && enter < tFar && enterAxis >= 0) {
        t = enter;
        axis = enterAxis;
        low = enterLow;
    } else if (leave > tNear && leave < tFar && leaveAxis >= 0) {
        t = leave;
        axis = leaveAxis;
        low = leaveLow;
    } else {
        return false;
    }
    // Outward: against the gradient on the u = 0 face, along it on the u = 1 face.
    const Float3 gradient = rows[axis] * inverse;
    normal = low ? -gradient : gradient;
    return true;
}

RTCGeometry newBoxGeometry(RTCDevice device, const Scene::BoxRecord* boxes, std::size_t count) {
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(geometry, unsigned(count));
    // Embree takes a non-const pointer; the callbacks cast it back to const and only read.
    rtcSetGeometryUserData(geometry, const_cast<Scene::BoxRecord*>(boxes));
    rtcSetGeometryBoundsFunction(geometry, boxBounds, nullptr);
    rtcSetGeometryIntersectFunction(geometry, boxIntersect);
    rtcSetGeometryOccludedFunction(geometry, boxOccluded);
    // The commit makes the settings above take effect, so it comes last. The caller receives the
    // one reference and has to release it.
    rtcCommitGeometry(geometry);
    return geometry;
}

} // namespace Tesserin::Trace
