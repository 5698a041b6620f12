#pragma once
// Colour conversion from the rules' HSV to the renderers' RGB, and from those sRGB values to
// linear ones.

#include "base/math/Float3.h"

namespace Tesserin::Base::ColorUtils {

// Hue in degrees (0..360, or -1 for no hue), saturation and value in 0..1; returns red,
// green and blue. A hue of -60 or less, or a non-finite hue, logs
// "Base::ColorUtils::HSVtoRGB failed" and returns black.
Base::Math::Float3 HSVtoRGB(float h, float s, float v);

// The linear value of an sRGB-encoded one, both in 0..1; a value beyond is clamped, one that
// is not a number taken as 0.
float linearFromSrgb(float encoded);

} // namespace Tesserin::Base::ColorUtils
