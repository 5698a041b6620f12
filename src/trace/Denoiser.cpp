#include "Denoiser.h"

#include "VectorMaths.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace Tesserin::Trace {

namespace {

// The B3 spline's weights, in each direction of a 5 × 5 step.
constexpr std::array<float, 5> spline = {1.0f / 16.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 4.0f,
                                         1.0f / 16.0f};
constexpr int steps = 3;
// A neighbour's light may differ by this many of the noise's standard deviations.
constexpr float noiseWidth = 4.0f;
// Below this an albedo channel carries no light to divide out.
constexpr float darkest = 1e-4f;
// Sharpness of the edge stops: the normals' agreement is raised to this power; the plane's
// and the albedo's are Gaussians of these widths (the sine of a neighbour's elevation off
// the surface's plane, and the albedos' distance).
constexpr int normalPower = 64;
constexpr float planeWidth = 0.1f;
constexpr float albedoWidth = 0.05f;

float divided(float light, float albedo) {
    return albedo > darkest ? light / albedo : 0.0f;
}

float normalAgreement(const Float3& a, const Float3& b) {
    float agreement = std::max(0.0f, dot(a, b));
    for (int power = 1; power < normalPower; power *= 2)
        agreement *= agreement;
    return agreement;
}

// What each step filters: the light demodulated by the albedo, and its noise.
struct Layer {
    std::vector<Float3> light;
    std::vector<float> noise;
};

class Filter {
public:
    Filter(const std::vector<GuidedPixel>& pixels_, int width_, int height_)
        : pixels(pixels_), width(width_), height(height_), normals(pixels_.size()) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Float3& n = pixels[i].normal;
            const float length = n.length();
            normals[i] = length > 0.0f ? n * (1.0f / length) : Float3();
        }
    }

    std::vector<Float3> run() const {
        Layer layer = demodulated();
        Layer next = layer;
        for (int step = 0; step < steps; ++step) {
            rows([&](int y) { filterRow(y, 1 << step, layer, next); });
            std::swap(layer, next);
        }
        std::vector<Float3> out(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            out[i] = pixels[i].direct + times(pixels[i].factor, layer.light[i]);
        return out;
    }

private:
    template <typename Row> void rows(const Row& row) const {
        tbb::parallel_for(tbb::blocked_range<int>(0, height, 8),
                          [&](const tbb::blocked_range<int>& range) {
                              for (int y = range.begin(); y < range.end(); ++y)
                                  row(y);
                          });
    }

    std::size_t at(int x, int y) const {
        return std::size_t(y) * std::size_t(width) + std::size_t(x);
    }

    bool surface(std::size_t i) const { return largest(pixels[i].factor) > darkest; }

    // The indirect light over the albedo, and its noise in the same terms, the noise blurred
    // over 3 × 3 pixels of the same surface: a few samples' own estimate is itself noisy.
    Layer demodulated() const {
        Layer out{std::vector<Float3>(pixels.size()), std::vector<float>(pixels.size(), 0.0f)};
        std::vector<float> noise(pixels.size(), 0.0f);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const GuidedPixel& p = pixels[i];
            if (!surface(i))
                continue;
            out.light[i] = {divided(p.indirect.x, p.factor.x), divided(p.indirect.y, p.factor.y),
                            divided(p.indirect.z, p.factor.z)};
            const float albedo = std::max(luminance(p.factor), darkest);
            noise[i] = p.noise / (albedo * albedo);
        }
        rows([&](int y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = at(x, y);
                if (!surface(i))
                    continue;
                float sum = 0.0f, weights = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = x + dx, qy = y + dy;
                        if (qx < 0 || qy < 0 || qx >= width || qy >= height)
                            continue;
                        const std::size_t q = at(qx, qy);
                        if (!surface(q))
                            continue;
                        const float w = spline[std::size_t(dx + 2)] * spline[std::size_t(dy + 2)] *
                                        sameSurface(i, q);
                        sum += w * noise[q];
                        weights += w;
                    }
                out.noise[i] = weights > 0.0f ? sum / weights : noise[i];
            }
        });
        return out;
    }

    // How far the surface seen at q is the one seen at p, 0 to 1, before the exponential:
    // the normals' agreement, and the exponent of the plane's and the albedo's stops, to
    // which a caller adds its own.
    float normalWeight(std::size_t p, std::size_t q) const {
        return normalAgreement(normals[p], normals[q]);
    }
    float surfaceExponent(std::size_t p, std::size_t q) const {
        const Float3 apart = pixels[q].position - pixels[p].position;
        const float distance = dot(apart, apart);
        const float off = dot(normals[p], apart);
        const Float3 albedo = pixels[q].factor - pixels[p].factor;
        return (distance > 0.0f ? off * off / (distance * 2.0f * planeWidth * planeWidth) : 0.0f) +
               dot(albedo, albedo) / (2.0f * albedoWidth * albedoWidth);
    }
    float sameSurface(std::size_t p, std::size_t q) const {
        return normalWeight(p, q) * std::exp(-surfaceExponent(p, q));
    }

    void filterRow(int y, int spacing, const Layer& in, Layer& out) const {
        for (int x = 0; x < width; ++x) {
            const std::size_t p = at(x, y);
            if (!surface(p)) {
                out.light[p] = in.light[p];
                out.noise[p] = in.noise[p];
                continue;
            }
            const float own = luminance(in.light[p]);
            const float spread = noiseWidth * std::sqrt(in.noise[p]) + 1e-6f;
            Float3 sum;
            float weights = 0.0f, noise = 0.0f;
            for (int dy = -2; dy <= 2; ++dy) {
                const int qy = y + dy * spacing;
                if (qy < 0 || qy >= height)
                    continue;
                for (int dx = -2; dx <= 2; ++dx) {
                    const int qx = x + dx * spacing;
                    if (qx < 0 || qx >= width)
                        continue;
                    const std::size_t q = at(qx, qy);
                    if (!surface(q))
                        continue;
                    const float normal = normalWeight(p, q);
                    if (!(normal > 1e-4f))
                        continue;
                    const float difference = std::fabs(luminance(in.light[q]) - own) / spread;
                    const float w = spline[std::size_t(dx + 2)] * spline[std::size_t(dy + 2)] *
                                    normal * std::exp(-difference - surfaceExponent(p, q));
                    sum += in.light[q] * w;
                    noise += w * w * in.noise[q];
                    weights += w;
                }
            }
            // The pixel itself weighs in unless its samples' normals cancelled out, and then
            // possibly no neighbour does either: such a pixel stays as it was.
            if (!(weights > 0.0f)) {
                out.light[p] = in.light[p];
                out.noise[p] = in.noise[p];
                continue;
            }
            out.light[p] = sum * (1.0f / weights);
            out.noise[p] = noise / (weights * weights);
        }
    }

    const std::vector<GuidedPixel>& pixels;
    int width, height;
    std::vector<Float3> normals;
};

} // namespace

std::vector<Float3> denoised(const std::vector<GuidedPixel>& pixels, int width, int height) {
    return Filter(pixels, width, height).run();
}

} // namespace Tesserin::Trace
