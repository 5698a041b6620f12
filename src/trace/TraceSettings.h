#pragma once
// TraceSettings: everything a final picture is made with besides the scene and the camera:
// samples, light, material and output. Plain values; their text form travels in the
// picture so that the same picture can be made again.

#include "base/math/Float3.h"

#include <QStringList>

namespace Tesserin::Trace {

using Tesserin::Base::Math::Float3;

enum class Sky { Constant, Gradient };

struct TraceSettings {
    // The sun's direction is given level with the camera: x to the camera's right, y the
    // world's up (+y), z toward the camera, so that it turns with the camera's heading.
    Float3 sunDirection{-0.45f, 1.0f, 0.55f}; // toward the sun; need not be unit length
    double sunSize = 2.5;                     // angular diameter, degrees; 0 for sharp shadows
    double sunStrength = 2.2;                 // irradiance at normal incidence; 0 for no sun
    Sky sky = Sky::Gradient;
    double skyStrength = 0.45; // radiance straight up (and everywhere for a constant sky)
    bool showSky = false;      // camera rays that miss see the sky instead of the background
    bool ground = false;       // a shadow-catching plane under the structure
    bool clay = false;         // every surface opaque and white
    int bounces = 3;           // always followed; Russian roulette beyond
    double exposure = 0.0;     // stops: each doubles the picture's brightness
    bool denoise = false;      // smooth the noise of few samples (an edge-aware filter)
    bool adaptive = true;      // more samples where the picture is noisier, fewer where plain
    quint32 seed = 0;          // of the sample pattern
    int threads = 0;           // 0 for one a core

    // The settings that change the picture as tesserin-cli's options, so that a picture that
    // carries them can be made again. Threads are left out: they do not change it.
    QStringList optionWords() const;
};

// The albedo of every surface in clay mode.
constexpr float clayAlbedo = 0.8f;
// The most bounces a path takes, Russian roulette or not.
constexpr int mostBounces = 64;

} // namespace Tesserin::Trace
