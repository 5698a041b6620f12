#pragma once
// Denoiser: an edge-aware filter for final pictures of few samples. Only the light that
// reached the first surface by later bounces is smoothed (the noisy part), divided by that
// surface's albedo so that texture and colour edges stay sharp, and only over neighbours on
// the same surface (by their normal, their plane and their albedo) whose light differs by no
// more than the noise of their samples: three à-trous steps of 1, 2 and 4 pixels. The
// sun's direct light and the background keep every edge and shadow as traced. The result is
// a pure function of the buffers, so it does not depend on the number of threads.

#include "base/math/Float3.h"

#include <vector>

namespace Tesserin::Trace {

using Tesserin::Base::Math::Float3;

// A pixel's means over its samples.
struct GuidedPixel {
    Float3 factor;      // the first surface's albedo; 0 where no surface was met
    Float3 normal;      // of the first surface, not necessarily unit
    Float3 position;    // of the first surface
    Float3 direct;      // light from the sun at the first surface, or the background
    Float3 indirect;    // the rest of the light
    float noise = 0.0f; // the variance of the indirect light's luminance, of its mean
};

// The picture of `width` × `height` pixels (rows top to bottom), denoised: linear radiance.
std::vector<Float3> denoised(const std::vector<GuidedPixel>& pixels, int width, int height);

} // namespace Tesserin::Trace
