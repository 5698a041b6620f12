// The path tracer's physics where it can be checked: a white sphere under a white sky, the
// cosine law, shadows, mirrored frames, translucency, and pictures that do not depend on the
// number of threads.

#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/ViewPresets.h"
#include "trace/FinalPicture.h"
#include "trace/SampleRandom.h"
#include "trace/SampleShares.h"
#include "trace/VectorMaths.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Tesserin::Base::Math::Float3;
using Tesserin::Scene::BoxRecord;
using Tesserin::Scene::Camera;
using Tesserin::Scene::Scene;
using Tesserin::Trace::FinalPicture;
using Tesserin::Trace::FirstLook;
using Tesserin::Trace::FirstLooks;
using Tesserin::Trace::SampleRandom;
using Tesserin::Trace::SampleShares;
using Tesserin::Trace::Sky;
using Tesserin::Trace::TraceSettings;

namespace {

// Used for angles, and as the sun strength at which a white wall facing the sun comes out at
// exactly 1.
constexpr double pi = 3.14159265358979323846;
const Float3 black(0.0f, 0.0f, 0.0f);
const Float3 white(1.0f, 1.0f, 1.0f);

// White, so that what a pixel shows comes from the light and not from the box's colour.
BoxRecord box(Float3 base, Float3 d1, Float3 d2, Float3 d3, float alpha = 1.0f) {
    return {base, d1, d2, d3, {1.0f, 1.0f, 1.0f, alpha}};
}

BoxRecord cube(Float3 base, float side, float alpha = 1.0f) {
    return box(base, {side, 0, 0}, {0, side, 0}, {0, 0, side}, alpha);
}

// No light but what a test turns on.
TraceSettings dark() {
    // Settings not named here keep their defaults. The sky is constant, so a test that gives it a
    // strength gets the same light from every direction.
    TraceSettings s;
    s.sunStrength = 0.0;
    s.skyStrength = 0.0;
    s.sky = Sky::Constant;
    return s;
}

// The viewport and the rotation are set before the fit, so the fit works on the final view. The
// view must be a name that viewRotation knows, because its result is dereferenced unchecked; null
// keeps the camera's own rotation.
Camera framing(const Scene& scene, int w, int h, const char* view = nullptr) {
    Camera camera;
    camera.setViewport(w, h);
    if (view)
        camera.rotation = *Tesserin::Scene::viewRotation(QString::fromLatin1(view));
    camera.fitToBounds(scene.bounds());
    return camera;
}

// Runs the order a picture needs: create from the scene, restart with a camera and background,
// then add samples. A refusal at either of the first two steps ends the test run, so callers
// always get a finished picture.
std::unique_ptr<FinalPicture> traced(const Scene& scene, const TraceSettings& settings,
                                     const Camera& camera, int samples,
                                     const Float3& background = black) {
    QString error;
    std::unique_ptr<FinalPicture> picture = FinalPicture::create(scene, settings, error);
    if (!picture)
        qFatal("%s", qPrintable(error));
    if (!picture->restart(camera, background, error))
        qFatal("%s", qPrintable(error));
    picture->addSamples(samples);
    return picture;
}

// The mean of a square of pixels around the world point p's pixel.
Float3 around(const FinalPicture& picture, const Camera& camera, const Float3& p, int radius) {
    Float3 window;
    if (!camera.project(p, window))
        qFatal("the point is not in view");
    // Truncation turns a window position into the pixel that contains it: 47.9 lies in pixel 47.
    const int cx = int(window.x), cy = int(window.y);
    Float3 sum;
    int n = 0;
    // The square has 2 * radius + 1 pixels a side, 9 pixels for radius 1 and 81 for radius 4. It
    // is not clipped, so the point must lie at least radius pixels inside the picture.
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            sum += picture.pixel(x, y);
            ++n;
        }
    return sum * (1.0f / float(n));
}

// The sum of the squared differences of two pictures' channels.
double squaredDistance(const QImage& picture, const QImage& other) {
    double sum = 0.0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = other.pixel(x, y);
            for (const int shift : {0, 8, 16}) {
                const double d = double((a >> shift) & 0xFF) - double((b >> shift) & 0xFF);
                sum += d * d;
            }
        }
    return sum;
}

// Whether `better` is nearer `converged` than `factor` times as far (squared) as `worse`, with
// both distances for a failure to show; and whether it keeps the plain background's corner.
QString nearerThan(const QImage& better, const QImage& worse, const QImage& converged,
                   double factor) {
    const double near = squaredDistance(better, converged);
    const double far = squaredDistance(worse, converged);
    if (near < factor * far && better.pixel(0, 0) == worse.pixel(0, 0))
        return QString();
    return QStringLiteral("%1 against %2, corners %3 and %4")
        .arg(near)
        .arg(far)
        .arg(better.pixel(0, 0), 0, 16)
        .arg(worse.pixel(0, 0), 0, 16);
}

// Two boxes on the shadow-catching ground, a quarter of the picture or so, on grey.
struct SmallStill {
    Scene scene;
    Camera camera;
    const Float3 grey{0.5f, 0.5f, 0.5f};
    SmallStill() {
        scene.addBox({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 2}, {0.9f, 0.6f, 0.3f, 1}});
        scene.addBox({{0.5f, 1, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, 0.6f, 0.9f, 1}});
        camera = framing(scene, 48, 36, "iso");
    }
    QImage traced(TraceSettings s, int samples) const {
        s.ground = true;
        return ::traced(scene, s, camera, samples, grey)->image();
    }
};

} // namespace

// Lets the mirrored box rows hold whole records.
Q_DECLARE_METATYPE(BoxRecord)

class TestFinalPicture : public QObject {
    Q_OBJECT

private slots:
    // A white surface returns all the light it receives. The sphere is convex, so light leaving it
    // reaches the sky without a second hit, and every point must show the sky's own 0.7 whatever
    // its normal.
    void whiteSphereUnderWhiteSkyIsAsBrightAsTheSky() {
        Scene scene;
        scene.addSphere({{0, 0, 0}, 1.0f, {1, 1, 1, 1}});
        TraceSettings s = dark();
        s.skyStrength = 0.7;
        const Camera camera = framing(scene, 32, 32);
        const auto picture = traced(scene, s, camera, 16);
        const Float3 centre = around(*picture, camera, {0, 0, 0}, 4);
        QVERIFY2(std::fabs(centre.x - 0.7f) < 0.01f, qPrintable(QString::number(centre.x)));
        // White under a colourless sky must stay grey, so the channels have to agree.
        QCOMPARE(centre.x, centre.z);
        // Outside the sphere the camera sees the background, not the sky.
        QCOMPARE(picture->pixel(0, 0).x, 0.0f);
    }

    void planeUnderTheSunFollowsTheCosineLaw_data() {
        QTest::addColumn<double>("degrees");
        QTest::newRow("overhead") << 0.0;
        QTest::newRow("30") << 30.0;
        QTest::newRow("60") << 60.0;
        QTest::newRow("80") << 80.0;
        // Past 90 degrees the cosine is negative, about -0.17, and the wall must be black rather
        // than negative.
        QTest::newRow("behind") << 100.0;
    }
    void planeUnderTheSunFollowsTheCosineLaw() {
        QFETCH(double, degrees);
        // A wall facing the camera, lit from the side by a sun of irradiance pi.
        Scene scene;
        // The front face lies at z = 0 and is 100 units wide, so the middle pixel is sure to hit
        // it.
        scene.addBox(box({-50, -50, -1}, {100, 0, 0}, {0, 100, 0}, {0, 0, 1}));
        TraceSettings s = dark();
        // A white matt surface reflects irradiance E as E * cos / pi, so a strength of pi leaves
        // just the cosine.
        s.sunStrength = pi;
        // A sun without width gives no soft edge to sample, so two samples meet the tight
        // tolerance below.
        s.sunSize = 0.0;
        const double a = degrees * pi / 180.0;
        // The direction points towards the sun: 0 degrees is +z, straight out of the wall towards
        // the camera.
        s.sunDirection = Float3(float(std::sin(a)), 0.0f, float(std::cos(a)));
        Camera camera;
        camera.setViewport(16, 16);
        const auto picture = traced(scene, s, camera, 2);
        // 30 degrees gives 0.866, 60 gives 0.5, 80 gives 0.174, and 100 is cut to 0.
        const float expected = float(std::max(0.0, std::cos(a)));
        QVERIFY2(std::fabs(picture->pixel(8, 8).y - expected) < 1e-3f,
                 qPrintable(QString::number(picture->pixel(8, 8).y)));
    }

    void boxCastsAShadowAndTranslucentOnesPassSomeLight_data() {
        QTest::addColumn<bool>("catcher");
        QTest::newRow("on a floor") << false;
        QTest::newRow("on the shadow-catching ground") << true;
    }
    // The brightness under the slab is divided by the brightness beside it, so the test depends on
    // the depth of the shadow and not on the overall exposure.
    void boxCastsAShadowAndTranslucentOnesPassSomeLight() {
        QFETCH(bool, catcher);
        // A slab floating over the floor with the sun straight up; the floor under it and
        // beside it, seen from above at an angle.
        auto shade = [&](float alpha) {
            Scene scene;
            // The small sphere's lowest point is 0.01 - 0.01 = 0, the same height as the top of
            // the floor box, so both rows measure the shadow at y = 0.
            if (catcher) // only to take the ground down to the floor's height
                scene.addSphere({{4, 0.01f, 4}, 0.01f, {1, 1, 1, 1}});
            else
                scene.addBox(box({-5, -0.1f, -5}, {10, 0, 0}, {0, 0.1f, 0}, {0, 0, 10}));
            // The slab covers x and z from -0.5 to 0.5. Under a vertical sun its shadow holds the
            // origin, while (3, 0, 3) stays clear of it.
            scene.addBox(box({-0.5f, 2, -0.5f}, {1, 0, 0}, {0, 0.2f, 0}, {0, 0, 1}, alpha));
            TraceSettings s;
            s.sunDirection = Float3(0, 1, 0);
            s.ground = catcher;
            s.bounces = 1;
            const Camera camera = framing(scene, 96, 72, "iso");
            const auto picture = traced(scene, s, camera, 32, white);
            const float under = around(*picture, camera, {0, 0, 0}, 1).y;
            const float beside = around(*picture, camera, {3, 0, 3}, 1).y;
            return under / beside;
        };
        const float opaque = shade(1.0f);
        const float translucent = shade(0.4f);
        QVERIFY2(opaque < 0.6f, qPrintable(QString::number(opaque)));
        // The translucent slab must let clearly more light through than the opaque one and still
        // cast a visible shadow: an opaque ratio of 0.3 would ask for a value between 0.5 and
        // 0.95.
        QVERIFY2(translucent > opaque + 0.2f && translucent < 0.95f,
                 qPrintable(QString::number(translucent)));
    }

    // Each pair describes the same solid with its edges in the opposite handedness, which flips
    // the sign of their triple product. Normals taken from the edges without regard to that would
    // point inwards.
    void mirroredBoxIsLitAsTheUnmirroredOne_data() {
        QTest::addColumn<BoxRecord>("plain");
        QTest::addColumn<BoxRecord>("mirrored");
        // Starting at x = 1 and running back by 1 covers the same unit cube.
        QTest::newRow("x mirrored")
            << cube({0, 0, 0}, 1) << box({1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        QTest::newRow("z mirrored")
            << cube({0, 0, 0}, 1) << box({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
        // Swapping the first two edges changes the handedness without moving any corner.
        QTest::newRow("sheared, edges swapped")
            << box({0, 0, 0}, {1, 0, 0}, {0.3f, 1, 0}, {0, 0.2f, 1})
            << box({0, 0, 0}, {0.3f, 1, 0}, {1, 0, 0}, {0, 0.2f, 1});
    }
    void mirroredBoxIsLitAsTheUnmirroredOne() {
        QFETCH(BoxRecord, plain);
        QFETCH(BoxRecord, mirrored);
        auto render = [](const BoxRecord& b) {
            Scene scene;
            scene.addBox(b);
            TraceSettings s;
            s.ground = true;
            // Both boxes fill the same bounds, so the fit gives both pictures the same camera and
            // they can be compared pixel by pixel.
            const Camera camera = framing(scene, 24, 24, "iso");
            return traced(scene, s, camera, 4, white)->image();
        };
        const QImage a = render(plain), b = render(mirrored);
        // The largest grey difference over all pixels, out of 255. Two levels are allowed, since
        // the two boxes reach the same corners by different sums.
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                worst = std::max(worst, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QVERIFY(a != QImage(24, 24, QImage::Format_RGB32)); // something was drawn
    }

    void pictureIsTheSameAtAnyNumberOfThreads() {
        Scene scene;
        for (int i = 0; i < 40; ++i)
            scene.addBox({{float(i % 7), float(i / 7), 0},
                          {0.9f, 0, 0},
                          {0, 0.9f, 0},
                          {0, 0, 0.9f},
                          {0.2f + 0.02f * i, 0.5f, 0.8f, i % 3 ? 1.0f : 0.5f}});
        scene.addSphere({{3, 3, 2}, 1.0f, {1, 0.3f, 0.2f, 1}});
        scene.addLine({{0, 0, 2}, {6, 6, 2}, {1, 1, 0, 1}});
        scene.addDot({{5, 1, 2}, {0, 1, 0, 1}});
        scene.addGrid({{0, 0, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 1, 1, 1}});
        scene.addMesh(
            {{0, 5, 1}, {1, 0, 0}, {0, 0, 1}, {2, 7, 1}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 1, 1}});
        TraceSettings s;
        s.ground = true;
        const Camera camera = framing(scene, 40, 30, "iso");
        s.threads = 1;
        const QImage one = traced(scene, s, camera, 6, white)->image();
        s.threads = 8;
        const QImage eight = traced(scene, s, camera, 6, white)->image();
        QCOMPARE(one, eight);
        // Samples in passes add up to the same picture as in one go.
        QString error;
        auto passes = FinalPicture::create(scene, s, error);
        QVERIFY(passes && passes->restart(camera, white, error));
        passes->addSamples(2);
        passes->addSamples(4);
        QCOMPARE(passes->samples(), 6);
        QCOMPARE(passes->image(), eight);
        // Parts traced apart, of sizes that cut the tracer's own tiles, fill in the whole.
        const QRect parts[] = {{0, 0, 40, 7}, {0, 7, 17, 23}, {17, 7, 23, 23}};
        for (const QRect& part : parts) {
            auto piece = FinalPicture::create(scene, s, error);
            QVERIFY(piece && piece->restart(camera, white, part, error));
            piece->addSamples(6);
            QCOMPARE(piece->image(), eight.copy(part));
        }
    }

    // A few samples denoised come nearer the converged picture than they are without the
    // filter, the same at any number of threads; the background stays exactly as given.
    void denoiserBringsFewSamplesNearerTheConvergedPicture() {
        const SmallStill still;
        TraceSettings s;
        const QImage converged = still.traced(s, 512);
        const QImage plain = still.traced(s, 4);
        s.denoise = true;
        s.threads = 1;
        const QImage one = still.traced(s, 4);
        s.threads = 8;
        const QImage eight = still.traced(s, 4);
        QCOMPARE(one, eight);
        const QString failure = nearerThan(one, plain, converged, 0.75);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // At the same samples a pixel, the noisy pixels taking more of them and the plain ones
    // fewer bring the picture nearer the converged one than even samples do; the plain
    // background keeps its colour exactly.
    void noisierPixelsTakeMoreSamples() {
        const SmallStill still;
        TraceSettings even;
        even.adaptive = false;
        const QImage converged = still.traced(even, 1024);
        const QImage evenly = still.traced(even, 16);
        const QImage adaptive = still.traced(TraceSettings(), 16);
        const QString failure = nearerThan(adaptive, evenly, converged, 0.8);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The shares follow the noise and cost about what as many samples in every pixel would;
    // they come out the same for a part of the picture that knows only its own first looks
    // and those of the few pixels beyond it that it asks for.
    void sampleSharesFollowTheNoise() {
        constexpr int w = 64, h = 48, total = 36;
        // A plain left half, like a background; a noisy right half, noisier every 8 rows down
        // (as the grid samples it), whose samples cost four times as much, like a structure's.
        std::vector<FirstLook> looks(std::size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                looks[std::size_t(y * w + x)] =
                    x < w / 2 ? FirstLook{0.0f, 1.0f} : FirstLook{0.01f * float(1 + y / 8), 4.0f};
        // What a picture of `region` keeps of the looks at the whole picture's pixels: those of
        // the region and those beyond it that the shares ask for.
        const auto kept = [&](const SampleShares& shares, const QRect& region,
                              const std::vector<FirstLook>& all) {
            FirstLooks looks = shares.firstLooks();
            for (int y = region.top(); y <= region.bottom(); ++y)
                for (int x = region.left(); x <= region.right(); ++x)
                    looks.at(x, y) = all[std::size_t(y * w + x)];
            for (const QPoint& p : shares.neededBeyondRegion())
                looks.at(p.x(), p.y()) = all[std::size_t(p.y() * w + p.x())];
            return looks;
        };
        const auto settled = [&](const std::vector<FirstLook>& known, const QRect& region) {
            SampleShares shares;
            shares.reset(region, w, h);
            const FirstLooks looks = kept(shares, region, known);
            if (!shares.settleGrid(looks))
                qFatal("no noise on the grid");
            shares.settleRows(looks, 0, region.height());
            return shares;
        };
        const SampleShares whole = settled(looks, QRect(0, 0, w, h));
        QVERIFY(whole.neededBeyondRegion().empty());
        const auto at = [&](int x, int y) {
            return int(whole.samplesAt(std::size_t(y * w + x), total));
        };
        QCOMPARE(at(5, 5), at(20, 40));
        QVERIFY2(at(5, 5) < total / 2, qPrintable(QString::number(at(5, 5))));
        QVERIFY(at(50, 40) > total && at(50, 40) > at(50, 5) && at(50, 5) > at(5, 5));
        double shared = 0.0, even = 0.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double cost = double(looks[std::size_t(y * w + x)].cost);
                shared += (at(x, y) - SampleShares::firstSamples) * cost;
                even += (total - SampleShares::firstSamples) * cost;
            }
        QVERIFY2(std::abs(shared / even - 1.0) < 0.15, qPrintable(QString::number(shared / even)));
        for (int t = 0; t <= SampleShares::firstSamples; ++t)
            QCOMPARE(int(whole.samplesAt(0, t)), t);
        // Where the noisy samples cost no more than the plain ones, they are more.
        std::vector<FirstLook> cheap = looks;
        for (FirstLook& look : cheap)
            look.cost = 1.0f;
        QVERIFY(int(settled(cheap, QRect(0, 0, w, h)).samplesAt(40 * w + 50, total)) > at(50, 40));

        const QRect parts[] = {{0, 7, 64, 9}, {17, 7, 23, 23}, {0, 47, 64, 1}};
        for (const QRect& part : parts) {
            const float unknown = std::numeric_limits<float>::quiet_NaN();
            std::vector<FirstLook> known(looks.size(), FirstLook{unknown, unknown});
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    known[std::size_t(y * w + x)] = looks[std::size_t(y * w + x)];
            SampleShares asking;
            asking.reset(part, w, h);
            for (const QPoint& p : asking.neededBeyondRegion()) {
                QVERIFY(!part.contains(p) && QRect(0, 0, w, h).contains(p));
                known[std::size_t(p.y() * w + p.x())] = looks[std::size_t(p.y() * w + p.x())];
            }
            const SampleShares piece = settled(known, part);
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    QCOMPARE(
                        piece.samplesAt(std::size_t(y * part.width() + x), total),
                        whole.samplesAt(std::size_t((part.y() + y) * w + part.x() + x), total));
        }

        // A picture without noise anywhere: every pixel takes the picture's samples.
        for (FirstLook& look : looks)
            look.variance = 0.0f;
        SampleShares plain;
        plain.reset(QRect(0, 0, w, h), w, h);
        QVERIFY(!plain.settleGrid(kept(plain, QRect(0, 0, w, h), looks)));
        QCOMPARE(int(plain.samplesAt(100, total)), total);
    }

    // The first 2^k samples of a pixel take each stratum of every dimension once: each of 64
    // intervals of a single number, and each of the 64 cells of every shape (1×64, 2×32 …
    // 64×1) of a pair; pixels and seeds take other points.
    void samplesOfAPixelFillEveryStratum() {
        constexpr int n = 64;
        const auto draws = [](std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
            std::vector<std::array<float, 5>> out;
            for (int s = 0; s < n; ++s) {
                SampleRandom random(x, y, std::uint32_t(s), seed);
                const auto pixel = random.nextPair();
                const float single = random.next();
                const auto bounce = random.nextPair();
                out.push_back({pixel.a, pixel.b, single, bounce.a, bounce.b});
            }
            return out;
        };
        const auto samples = draws(5, 9, 0);
        std::vector<int> seen(n);
        std::fill(seen.begin(), seen.end(), 0);
        for (const auto& v : samples)
            ++seen[std::size_t(v[2] * n)];
        QCOMPARE(std::count(seen.begin(), seen.end(), 1), n);
        for (const int first : {0, 3})
            for (int across = 1; across <= n; across *= 2) {
                std::fill(seen.begin(), seen.end(), 0);
                for (const auto& v : samples)
                    ++seen[std::size_t(int(v[first] * across) * (n / across) +
                                       int(v[first + 1] * (n / across)))];
                QVERIFY2(
                    std::count(seen.begin(), seen.end(), 1) == n,
                    qPrintable(QStringLiteral("dimension %1, %2 across").arg(first).arg(across)));
            }
        QVERIFY(draws(6, 9, 0) != samples);
        QVERIFY(draws(5, 9, 1) != samples);
        QCOMPARE(draws(5, 9, 0), samples);
    }

    // Passing over a dimension leaves the later ones as drawing it would have.
    void skippedDimensionKeepsTheLaterOnes() {
        SampleRandom drawn(3, 4, 7, 2), skipped(3, 4, 7, 2);
        (void)drawn.next();
        skipped.skip();
        const auto a = drawn.nextPair(), b = skipped.nextPair();
        QCOMPARE(a.a, b.a);
        QCOMPARE(a.b, b.b);
        QCOMPARE(drawn.next(), skipped.next());
    }

    // The quick sine and cosine of a turn agree with the library's all round the circle,
    // on the quarters and either side of them.
    void sineAndCosineOfATurn() {
        for (int i = 0; i < 4096; ++i) {
            const float turns = float(i) / 4096.0f + (i % 7 == 0 ? 0.0f : 1e-5f);
            float sine = 0.0f, cosine = 0.0f;
            Tesserin::Trace::sinCosOfTurn(turns, sine, cosine);
            const double angle = 2.0 * pi * double(turns);
            QVERIFY2(std::abs(sine - std::sin(angle)) < 1e-6 &&
                         std::abs(cosine - std::cos(angle)) < 1e-6,
                     qPrintable(QString::number(double(turns))));
        }
        float sine = 0.0f, cosine = 0.0f;
        Tesserin::Trace::sinCosOfTurn(std::nextafter(1.0f, 0.0f), sine, cosine);
        QVERIFY(std::abs(sine) < 1e-6 && std::abs(cosine - 1.0f) < 1e-6);
    }

    void refusesWhatItCannotTrace() {
        Scene scene;
        scene.addSphere({{0, 0, 0}, 1.0f, {1, 1, 1, 1}});
        QString error;
        auto picture = FinalPicture::create(scene, TraceSettings(), error);
        QVERIFY(picture);
        Camera camera;
        camera.setViewport(8, 8);
        camera.scale = 0.0;
        QVERIFY(!picture->restart(camera, black, error));
        QVERIFY(error.contains(QLatin1String("scale is 0")));
        camera.scale = 0.4;
        camera.setViewport(8192, 8192);
        QVERIFY(!picture->restart(camera, black, error));
        QVERIFY(error.contains(QLatin1String("million pixels")));
        camera.setViewport(8, 8);
        QVERIFY(!picture->restart(camera, black, QRect(4, 4, 5, 4), error));
        QVERIFY(error.contains(QLatin1String("outside the 8x8 picture")));
        // The denoiser keeps much more a pixel, so it takes smaller pictures than the tracer.
        TraceSettings denoised;
        denoised.denoise = true;
        auto filtered = FinalPicture::create(scene, denoised, error);
        QVERIFY(filtered);
        camera.setViewport(4000, 3000);
        QVERIFY(!filtered->restart(camera, black, error));
        QVERIFY(error.contains(QLatin1String("the denoiser takes")));
        // Its filter reaches across a part's edges: parts denoised apart would not join.
        camera.setViewport(8, 8);
        QVERIFY(!filtered->restart(camera, black, QRect(0, 0, 8, 4), error));
        QVERIFY(error.contains(QLatin1String("not a part of it")));
        QVERIFY(filtered->restart(camera, black, error));
        // An empty scene is only background.
        Scene empty;
        auto nothing = traced(empty, TraceSettings(), framing(empty, 4, 4), 1, white);
        QCOMPARE(nothing->image().pixel(2, 2), qRgb(255, 255, 255));
    }
};

// The pictures are computed into a QImage without any window, so a core application is enough.
QTEST_GUILESS_MAIN(TestFinalPicture)
#include "tst_finalpicture.moc"
