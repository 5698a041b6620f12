/*
 * Converts a hue, saturation and value to RGB by sixths of the colour circle, and separately
 * decodes one sRGB channel to linear; neither function keeps state.
 */
#include "ColorUtils.h"

#include "base/logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace Tesserin::Base::ColorUtils {

float linearFromSrgb(float encoded) {
    // The finite test comes first because clamp would let a NaN through; infinities become 0 too,
    // not 1.
    const float c = std::clamp(std::isfinite(encoded) ? encoded : 0.0f, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Base::Math::Float3 HSVtoRGB(float h, float s, float v) {
    if (!std::isfinite(h)) {
        Base::Logging::logWarning(QStringLiteral("Base::ColorUtils::HSVtoRGB failed"));
        return {0.0f, 0.0f, 0.0f};
    }
    // Hue 360 wraps to 0, so it gives the same red.
    if (!(h < 360.0f))
        h = h - 360.0f;
    const double x = double(h) / 60.0;
    // The C truncation and remainder without overflowing an int: in integers where they fit
    // (the usual hues, and much faster), else through fmod, which gives the same.
    const double whole = std::trunc(x);
    const int i = std::fabs(whole) < 1e9 ? int(static_cast<long long>(whole) % 6)
                                         : int(std::fmod(whole, 6.0));
    // Position within the sixth: hue 90 gives x = 1.5, i = 1, f = 0.5, so with s = v = 1 the
    // result is (0.5, 1, 0).
    const double f = x - i;
    const double p = double(v) * (1.0 - s);
    const double q = double(v) * (1.0 - s * f);
    const double t = double(v) * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0:
        return {v, float(t), float(p)};
    case 1:
        return {float(q), v, float(p)};
    case 2:
        return {float(p), v, float(t)};
    case 3:
        return {float(p), float(q), v};
    case 4:
        return {float(t), float(p), v};
    case 5:
        return {v, float(p), float(q)};
    // Negative remainders land here: hue -90 truncates to -1.
    default:
        Base::Logging::logWarning(QStringLiteral("Base::ColorUtils::HSVtoRGB failed"));
        return {0.0f, 0.0f, 0.0f};
    }
}

} // namespace Tesserin::Base::ColorUtils
