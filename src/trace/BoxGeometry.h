#pragma once
// Boxes as one Embree user geometry over the scene's own box records: no second copy, and
// the primitive index is the box's index in the scene. Each test solves the ray in the box's
// frame (base + u·dir1 + v·dir2 + w·dir3, u, v, w in 0..1), so any affine frame works,
// mirrored ones included; a box flattened to a parallelogram is hit as one.

#include "scene/Records.h"

#include <embree3/rtcore.h>

#include <cstddef>

namespace Tesserin::Trace {

using Tesserin::Base::Math::Float3;

// A committed user geometry of `count` boxes read from `boxes`, which must outlive it.
RTCGeometry newBoxGeometry(RTCDevice device, const Scene::BoxRecord* boxes, std::size_t count);

// The nearest hit of the ray origin + t·direction with t in (tNear, tFar) on `box`: its t and
// the (unnormalised) outward normal of the face hit. False for a miss.
bool hitBox(const Scene::BoxRecord& box, const Float3& origin, const Float3& direction, float tNear,
            float tFar, float& t, Float3& normal);

} // namespace Tesserin::Trace
