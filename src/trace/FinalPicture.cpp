#include "FinalPicture.h"

#include "Denoiser.h"
#include "PathTracer.h"
#include "SampleRandom.h"
#include "SampleShares.h"
#include "TraceScene.h"
#include "VectorMaths.h"
#include "base/colour/ColorUtils.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <vector>

namespace Tesserin::Trace {

namespace {

constexpr int tileSide = 16;

// What the denoiser needs of a pixel's samples, summed over them.
struct GuideSum {
    Float3 factor, normal, position, direct;
    float rest = 0.0f, restSquared = 0.0f; // the luminance of the light beyond `direct`
};

constexpr double pi = 3.14159265358979323846;

// Embree wants denormals flushed in every thread that traces: each piece of work sets the
// mode of the worker it runs on, and gives the worker back its own mode after.
class DenormalsFlushed {
public:
    // The whole control register is saved, so the destructor puts both modes back at once,
    // whatever they were.
    DenormalsFlushed() : mode(_mm_getcsr()) {
        _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
        _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    }
    ~DenormalsFlushed() { _mm_setcsr(mode); }
    // A copy would write the saved mode back a second time, at the end of its own life.
    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

private:
    unsigned mode;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The inverse of the linear part of a column-major 4×4 matrix; false when singular.
bool linearInverse(const Scene::Camera::Matrix& m, Matrix3& inverse) {
    // Element (r, c) of a column-major matrix is at 4c + r. Only rows and columns 0 to 2 are read,
    // so the translation plays no part.
    auto a = [&](int r, int c) { return m[std::size_t(4 * c + r)]; };
    const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // The negated comparison rejects NaN as well as 0.
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return false;
    const double f = 1.0 / det;
    // The transposed cofactors over the determinant: c00, c01 and c02 were computed along the
    // first row and fill the first column here.
    inverse = {{{c00 * f, (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * f,
                 (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * f},
                {c01 * f, (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * f,
                 (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * f},
                {c02 * f, (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * f,
                 (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * f}}};
    return true;
}

Float3 transformed(const Matrix3& m, const Float3& v) {
    return Float3(float(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z),
                  float(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z),
                  float(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z));
}

// How fast the displayed value grows with the linear one at c: the slope of the sRGB curve,
// 0 where the value is clipped.
float srgbSlope(float c) {
    if (!(c < 1.0f))
        return 0.0f;
    if (c <= 0.0031308f)
        return 12.92f;
    return (1.055f / 2.4f) * std::pow(c, 1.0f / 2.4f - 1.0f);
}

// What a pixel's first samples add up, besides their light, for the shares of the rest.
struct FirstSums {
    float squared = 0.0f; // the luminances squared
    int rays = 0;
};

// A sample's cost in rays that meet something: half a ray more for what every sample does,
// a camera ray that meets nothing included.
constexpr float raysOfEverySample = 0.5f;

// What a pixel's first samples showed, from the sum of their light and the other sums: the
// variance of the brightness as shown at `exposure` (a factor), since light beyond what the
// picture shows as white shows no noise, and light that the exposure brings down does.
FirstLook firstLook(const Float3& sum, const FirstSums& sums, float exposure) {
    constexpr float n = float(SampleShares::firstSamples);
    const float mean = luminance(sum) / n;
    const float variance = std::max(0.0f, (sums.squared - mean * mean * n) / (n - 1.0f));
    const float slope = srgbSlope(mean * exposure) * exposure;
    const float displayed = variance * slope * slope;
    return {std::isfinite(displayed) ? displayed : 0.0f, float(sums.rays) / n + raysOfEverySample};
}

std::uint8_t srgbByte(float linear) {
    // NaN and infinity become 0 before the clamp, so an infinite value shows black, not white.
    const float c = std::clamp(std::isfinite(linear) ? linear : 0.0f, 0.0f, 1.0f);
    // The sRGB transfer curve, linear near black and a power above: 0.5 encodes to about 0.735,
    // which is byte 188.
    const float encoded = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return std::uint8_t(std::lround(encoded * 255.0f));
}

class EmbreePicture final : public FinalPicture {
public:
    // A thread count of 0 or less takes TBB's default concurrency.
    EmbreePicture(const Scene::Scene& scene_, const TraceSettings& settings_)
        : scene(scene_), settings(settings_),
          arena(settings_.threads > 0 ? settings_.threads : tbb::info::default_concurrency()) {}

    bool build(QString& error) {
        // TBB work started inside execute stays in this arena and so within the chosen number of
        // threads.
        arena.execute([&] {
            DenormalsFlushed flushed;
            traced = TraceScene::create(scene, error);
        });
        return traced != nullptr;
    }

    bool restart(const Scene::Camera& camera, const Float3& background, const QRect& part,
                 QString& error) override {
        const int w = camera.viewportWidth(), h = camera.viewportHeight();
        if (w < 1 || h < 1 || qint64(w) * h > mostPixels) {
            error = QStringLiteral("a %1x%2 final picture is larger than the %3 million pixels "
                                   "the path tracer takes")
                        .arg(w)
                        .arg(h)
                        .arg(mostPixels / 1000000);
            return false;
        }
        if (settings.denoise && qint64(w) * h > mostDenoisedPixels) {
            error = QStringLiteral("a %1x%2 picture is larger than the %3 million pixels the "
                                   "denoiser takes")
                        .arg(w)
                        .arg(h)
                        .arg(mostDenoisedPixels / 1000000);
            return false;
        }
        Matrix3 toWorld;
        if (!camera.unproject(0, 0, 0, nearCorner) || !camera.unproject(w, 0, 0, nearRight) ||
            !camera.unproject(0, h, 0, nearDown) || !camera.unproject(0, 0, 1, farCorner) ||
            !camera.unproject(w, 0, 1, farRight) || !camera.unproject(0, h, 1, farDown) ||
            !linearInverse(camera.modelView(), toWorld)) {
            error = QStringLiteral("the camera sees nothing (its scale is 0)");
            return false;
        }
        if (part.isEmpty() || !QRect(0, 0, w, h).contains(part)) {
            error = QStringLiteral("the part %1,%2 %3x%4 lies outside the %5x%6 picture")
                        .arg(part.x())
                        .arg(part.y())
                        .arg(part.width())
                        .arg(part.height())
                        .arg(w)
                        .arg(h);
            return false;
        }
        // The filter reaches across the part's edges, so parts denoised apart would not join.
        if (settings.denoise && part != QRect(0, 0, w, h)) {
            error = QStringLiteral("the denoiser filters the whole picture, not a part of it");
            return false;
        }
        nearRight -= nearCorner;
        nearDown -= nearCorner;
        farRight -= farCorner;
        farDown -= farCorner;
        width = w;
        height = h;
        region = part;
        lights = worldLights(toWorld, background);
        sums.assign(std::size_t(part.width()) * std::size_t(part.height()), Float3());
        guides.assign(settings.denoise ? sums.size() : 0, GuideSum());
        shares.reset(part, w, h);
        firstSums.assign(settings.adaptive ? sums.size() : 0, FirstSums());
        done = 0;
        return true;
    }

    void addSamples(int count) override {
        count = std::min(count, mostSamples - done);
        if (count <= 0 || width == 0)
            return;
        const PathTracer tracer(*traced, lights);
        while (count > 0) {
            // A pass ends where every pixel has its first samples, to set the shares of the
            // rest.
            const int step =
                firstSums.empty() ? count : std::min(count, SampleShares::firstSamples - done);
            tracePass(tracer, done, done + step);
            done += step;
            count -= step;
            if (!firstSums.empty() && done == SampleShares::firstSamples)
                settleShares(tracer);
        }
    }

    int samples() const override { return done; }

    Float3 pixel(int x, int y) const override {
        if (done == 0 || x < 0 || y < 0 || x >= region.width() || y >= region.height())
            return Float3();
        const std::size_t index = std::size_t(y) * std::size_t(region.width()) + std::size_t(x);
        return sums[index] * (1.0f / float(shares.samplesAt(index, done)));
    }

    QImage image() const override {
        QImage picture(region.size(), QImage::Format_RGB32);
        const float exposure = float(std::exp2(settings.exposure));
        std::vector<Float3> filtered;
        if (!guides.empty() && done > 0)
            arena.execute(
                [&] { filtered = denoised(guidedPixels(), region.width(), region.height()); });
        // The denoiser gives means; the sums are divided by their pixels' samples.
        const bool sampleSums = filtered.empty();
        const std::vector<Float3>& light = sampleSums ? sums : filtered;
        // Encoding is a power per channel: in rows across the workers, it takes a few
        // milliseconds less than a sample of a small scene.
        // One detach before the workers: they only write their own rows.
        uchar* const bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int>(0, region.height(), 8),
                              [&](const tbb::blocked_range<int>& rows) {
                                  for (int y = rows.begin(); y < rows.end(); ++y)
                                      encodeRow(light, y, exposure, sampleSums,
                                                reinterpret_cast<QRgb*>(bits + y * stride));
                              });
        });
        return picture;
    }

    double buildSeconds() const override { return traced->buildSeconds(); }
    qint64 structureBytes() const override { return traced->embreeBytes(); }
    qint64 structurePeakBytes() const override { return traced->embreePeakBytes(); }

private:
    WorldLights worldLights(const Matrix3& toWorld, const Float3& background) const {
        WorldLights out;
        // The world's +y is up. The sun turns with the camera's heading about it, so that the
        // side the camera sees stays lit from any view and in every turntable frame.
        out.up = Float3(0.0f, 1.0f, 0.0f);
        // In view space the camera looks along -z.
        const Float3 forward = transformed(toWorld, Float3(0.0f, 0.0f, -1.0f)).normalized();
        // The direction back to the camera with its vertical part removed: forward (0.6, -0.8, 0)
        // gives (-0.6, 0, 0).
        Float3 back = out.up * dot(forward, out.up) - forward;
        if (!(back.length() > 1e-3f)) // looking straight down or up: the screen's bottom is near
            back = transformed(toWorld, Float3(0.0f, -1.0f, 0.0f));
        back = Float3(back.x, 0.0f, back.z).normalized();
        // Last resort where the flattened direction has no length, so that the sun still has a
        // frame to stand in.
        if (!(back.length() > 0.0f))
            back = Float3(0.0f, 0.0f, 1.0f);
        // With back at +z this is +x, so the sun's x, y and z in the settings read as right, up
        // and toward the camera.
        const Float3 right = cross(out.up, back);
        const Float3& sun = settings.sunDirection;
        out.toSun = (right * sun.x + out.up * sun.y + back * sun.z).normalized();
        // sunSize is the full angle across the sun in degrees; half of it is the angle from centre
        // to rim. A size of 1 gives cos 0.5°, about 0.99996.
        out.sunCosine = float(std::cos(settings.sunSize * 0.5 * pi / 180.0));
        // A zero sun direction has nowhere to shine from and turns the sun off.
        out.sunIrradiance = out.toSun.length() > 0.0f ? float(settings.sunStrength) : 0.0f;
        out.sky = settings.sky;
        out.skyRadiance = float(settings.skyStrength);
        out.showSky = settings.showSky;
        out.ground = settings.ground;
        // The script's background is a display colour: seen straight on it comes out as given.
        out.background = Float3(Base::ColorUtils::linearFromSrgb(background.x),
                                Base::ColorUtils::linearFromSrgb(background.y),
                                Base::ColorUtils::linearFromSrgb(background.z));
        out.clay = settings.clay;
        out.bounces = settings.bounces;
        const Scene::Bounds& bounds = scene.bounds();
        // The lower limit keeps epsilon above zero for a scene that is a single point. A diagonal
        // of 100 gives an epsilon of 0.002.
        const float diagonal = bounds.empty ? 1.0f : std::max(bounds.size().length(), 1e-6f);
        out.epsilon = 2e-5f * diagonal;
        if (!bounds.empty) {
            // Slightly below the lowest point, by 0.01 for a diagonal of 100, so that a face at
            // the very bottom does not coincide with the ground.
            out.groundHeight = bounds.min.y - 1e-4f * diagonal;
        }
        return out;
    }

    // The means of the pixels' samples, as the denoiser takes them.
    std::vector<GuidedPixel> guidedPixels() const {
        std::vector<GuidedPixel> out(guides.size());
        for (std::size_t i = 0; i < guides.size(); ++i) {
            const float share = 1.0f / float(shares.samplesAt(i, done));
            const GuideSum& g = guides[i];
            const float rest = g.rest * share;
            out[i] = {g.factor * share,
                      g.normal,
                      g.position * share,
                      g.direct * share,
                      (sums[i] - g.direct) * share,
                      std::max(0.0f, g.restSquared * share - rest * rest) * share};
        }
        return out;
    }

    void encodeRow(const std::vector<Float3>& light, int y, float exposure, bool sampleSums,
                   QRgb* line) const {
        const std::size_t first = std::size_t(y) * std::size_t(region.width());
        for (int x = 0; x < region.width(); ++x) {
            const std::size_t index = first + std::size_t(x);
            float scale = exposure;
            if (sampleSums)
                scale = done > 0 ? exposure / float(shares.samplesAt(index, done)) : 0.0f;
            const Float3& c = light[index];
            line[x] = qRgb(srgbByte(c.x * scale), srgbByte(c.y * scale), srgbByte(c.z * scale));
        }
    }

    // Every pixel's samples from the picture's `from` to its `to`.
    void tracePass(const PathTracer& tracer, int from, int to) {
        const int across = (region.width() + tileSide - 1) / tileSide;
        const int tiles = across * ((region.height() + tileSide - 1) / tileSide);
        arena.execute([&] {
            DenormalsFlushed flushed;
            tbb::parallel_for(tbb::blocked_range<int>(0, tiles, 1),
                              [&](const tbb::blocked_range<int>& range) {
                                  DenormalsFlushed worker;
                                  for (int tile = range.begin(); tile < range.end(); ++tile)
                                      traceTile(tracer, tile % across, tile / across, from, to);
                              });
        });
    }

    // Sets the pixels' shares of the samples beyond the first, from the variance of their
    // displayed values: the region's from its first samples, the few pixels beyond it that
    // the shares read traced here alike.
    void settleShares(const PathTracer& tracer) {
        FirstLooks looks = shares.firstLooks();
        const auto at = [&](int x, int y) -> FirstLook& { return looks.at(x, y); };
        const std::vector<QPoint> beyond = shares.neededBeyondRegion();
        const float exposure = float(std::exp2(settings.exposure));
        arena.execute([&] {
            DenormalsFlushed flushed;
            tbb::parallel_for(tbb::blocked_range<int>(0, region.height(), 8),
                              [&](const tbb::blocked_range<int>& rows) {
                                  DenormalsFlushed worker;
                                  for (int y = rows.begin(); y < rows.end(); ++y)
                                      for (int x = 0; x < region.width(); ++x) {
                                          const std::size_t index =
                                              std::size_t(y) * std::size_t(region.width()) +
                                              std::size_t(x);
                                          at(region.x() + x, region.y() + y) =
                                              firstLook(sums[index], firstSums[index], exposure);
                                      }
                              });
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, beyond.size(), 64),
                              [&](const tbb::blocked_range<std::size_t>& range) {
                                  DenormalsFlushed worker;
                                  for (std::size_t i = range.begin(); i < range.end(); ++i) {
                                      Float3 sum;
                                      FirstSums first;
                                      const QPoint& p = beyond[i];
                                      tracePixel(tracer, p.x(), p.y(), 0,
                                                 SampleShares::firstSamples, sum, &first, nullptr);
                                      at(p.x(), p.y()) = firstLook(sum, first, exposure);
                                  }
                              });
        });
        if (shares.settleGrid(looks))
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<int>(0, region.height(), 8),
                                  [&](const tbb::blocked_range<int>& rows) {
                                      DenormalsFlushed worker;
                                      shares.settleRows(looks, rows.begin(), rows.end());
                                  });
            });
        firstSums = std::vector<FirstSums>();
    }

    void traceTile(const PathTracer& tracer, int column, int row, int from, int to) {
        // Pixels keep their place in the whole picture: their rays and random numbers follow
        // from it, not from the part.
        const int x0 = region.x() + column * tileSide, y0 = region.y() + row * tileSide;
        const int x1 = std::min(region.x() + region.width(), x0 + tileSide);
        const int y1 = std::min(region.y() + region.height(), y0 + tileSide);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t index =
                    std::size_t(y - region.y()) * std::size_t(region.width()) +
                    std::size_t(x - region.x());
                tracePixel(tracer, x, y, shares.samplesAt(index, from), shares.samplesAt(index, to),
                           sums[index], firstSums.empty() ? nullptr : &firstSums[index],
                           guides.empty() ? nullptr : &guides[index]);
            }
    }

    // Adds the samples `first` to `end` of the picture's pixel (x, y) to `sum`, and to `more`
    // and `guide`, where given, what the shares and the denoiser need.
    void tracePixel(const PathTracer& tracer, int x, int y, std::uint32_t first, std::uint32_t end,
                    Float3& sum, FirstSums* more, GuideSum* guide) const {
        for (std::uint32_t s = first; s < end; ++s) {
            SampleRandom random(std::uint32_t(x), std::uint32_t(y), s, settings.seed);
            const auto [dx, dy] = random.nextPair();
            const float fx = (float(x) + dx) / float(width);
            const float fy = (float(y) + dy) / float(height);
            const Float3 from = nearCorner + nearRight * fx + nearDown * fy;
            const Float3 to = farCorner + farRight * fx + farDown * fy;
            const Float3 span = to - from;
            const float length = span.length();
            if (!(length > 0.0f))
                continue;
            FirstSurface firstSurface;
            int rays = 0;
            const Float3 light = tracer.radiance(from, span * (1.0f / length), length, random,
                                                 guide ? &firstSurface : nullptr, rays);
            if (more)
                more->rays += rays;
            if (!light.isFinite())
                continue;
            sum += light;
            if (more)
                more->squared += luminance(light) * luminance(light);
            if (guide) {
                const float rest = luminance(light - firstSurface.direct);
                guide->factor += firstSurface.factor;
                guide->normal += firstSurface.normal;
                guide->position += firstSurface.position;
                guide->direct += firstSurface.direct;
                guide->rest += rest;
                guide->restSquared += rest * rest;
            }
        }
    }

    const Scene::Scene& scene;
    TraceSettings settings;
    mutable tbb::task_arena arena; // its work does not change the picture
    std::unique_ptr<TraceScene> traced;
    WorldLights lights;
    Float3 nearCorner, nearRight, nearDown, farCorner, farRight, farDown;
    int width = 0, height = 0;
    QRect region; // the part of the picture traced
    std::vector<Float3> sums;
    std::vector<GuideSum> guides; // only for the denoiser
    SampleShares shares;
    // What each pixel's first samples add up for the shares, until they are set.
    std::vector<FirstSums> firstSums;
    int done = 0;
};

} // namespace

bool available() {
    return true;
}

QString unavailableReason() {
    return QString();
}

std::unique_ptr<FinalPicture> FinalPicture::create(const Scene::Scene& scene,
                                                   const TraceSettings& settings, QString& error) {
    // A constructor cannot return failure, so the structure is built in a second step; if that
    // fails, the picture is destroyed here and the caller gets null.
    auto picture = std::make_unique<EmbreePicture>(scene, settings);
    if (!picture->build(error))
        return nullptr;
    return picture;
}

} // namespace Tesserin::Trace
