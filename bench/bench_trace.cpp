// The path tracer on large box scenes at 800 × 600: acceleration structure build, the first
// 1-sample picture, 64 samples, memory per box beyond the scene, and how the time of a
// sample grows with the primitives and the threads.
//
// The scenes are N boxes in a cube lattice, each turned and sized a little differently,
// seen from the iso view framing them all, with the default sun, sky and 3 bounces.

#include "PeakMemory.h"

#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/ViewPresets.h"
#include "trace/FinalPicture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

using Tesserin::Base::Math::Float3;
using Tesserin::Scene::Camera;
using Tesserin::Scene::Scene;
using Tesserin::Trace::FinalPicture;
using Tesserin::Trace::TraceSettings;

namespace {

constexpr int pictureWidth = 800, pictureHeight = 600;

// The lattice scene of `count` boxes, kept for the whole run.
const Scene& lattice(int count) {
    static std::map<int, std::unique_ptr<Scene>> made;
    std::unique_ptr<Scene>& scene = made[count];
    if (scene)
        return *scene;
    scene = std::make_unique<Scene>();
    scene->reserve(Tesserin::Scene::Kind::Box, std::size_t(count));
    const int side = int(std::ceil(std::cbrt(double(count))));
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        const float x = float(i % side), y = float((i / side) % side), z = float(i / side / side);
        const float size = 0.4f + 0.4f * next(), turn = next();
        const float c = std::cos(turn) * size, s = std::sin(turn) * size;
        scene->addBox({{x, y, z},
                       {c, 0, s},
                       {0, size, 0},
                       {-s, 0, c},
                       {0.3f + 0.7f * next(), 0.5f, 0.3f + 0.5f * next(), 1.0f}});
    }
    return *scene;
}

Camera camera(const Scene& scene) {
    Camera c;
    c.setViewport(pictureWidth, pictureHeight);
    c.rotation = *Tesserin::Scene::viewRotation(QStringLiteral("iso"));
    c.fitToBounds(scene.bounds());
    return c;
}

std::unique_ptr<FinalPicture> prepared(const Scene& scene, int threads = 0) {
    TraceSettings settings;
    settings.threads = threads;
    QString error;
    std::unique_ptr<FinalPicture> picture = FinalPicture::create(scene, settings, error);
    if (!picture || !picture->restart(camera(scene), {1, 1, 1}, error))
        return nullptr;
    return picture;
}

// Acceleration structure build, and the resident memory it adds a box: the peak growth of
// the first build (later ones reuse the pages the allocators kept), less the picture's
// accumulation buffer.
void Build(benchmark::State& state) {
    const Scene& scene = lattice(int(state.range(0)));
    double built = 0.0, grown = -1.0, held = 0.0, peak = 0.0;
    for (auto _ : state) {
        const long long base = PeakMemory::startMeasure();
        std::unique_ptr<FinalPicture> picture = prepared(scene);
        if (!picture) {
            state.SkipWithError("the tracer could not be made");
            return;
        }
        built = picture->buildSeconds();
        held = double(picture->structureBytes());
        peak = double(picture->structurePeakBytes());
        if (grown < 0.0)
            grown = PeakMemory::peakGrowth(base) - double(pictureWidth) * pictureHeight * 12.0;
    }
    state.counters["build_s"] = built;
    state.counters["bytes_per_box"] = grown / double(scene.count());
    // What Embree says it holds (its callback leaves out the geometry objects).
    state.counters["embree_B_per_box"] = held / double(scene.count());
    state.counters["embree_peak_B_per_box"] = peak / double(scene.count());
}

// Samples a pixel on a prepared picture: state.range(1) each, all cores.
void Samples(benchmark::State& state) {
    const Scene& scene = lattice(int(state.range(0)));
    std::unique_ptr<FinalPicture> picture = prepared(scene);
    if (!picture) {
        state.SkipWithError("the tracer could not be made");
        return;
    }
    QString error;
    for (auto _ : state) {
        picture->restart(camera(scene), {1, 1, 1}, error);
        picture->addSamples(int(state.range(1)));
    }
}

// One sample a pixel at a time on `threads` threads, restarted each time.
void timeOneSample(benchmark::State& state, const Scene& scene, int threads) {
    std::unique_ptr<FinalPicture> picture = prepared(scene, threads);
    if (!picture) {
        state.SkipWithError("the tracer could not be made");
        return;
    }
    QString error;
    for (auto _ : state) {
        picture->restart(camera(scene), {1, 1, 1}, error);
        picture->addSamples(1);
    }
}

// One sample a pixel at state.range(0) boxes on one thread: the CPU time of a sample, which a
// loaded machine disturbs less than the wall time of all cores.
void OneThread(benchmark::State& state) {
    timeOneSample(state, lattice(int(state.range(0))), 1);
}

// One sample a pixel at 1M boxes on state.range(0) threads.
void Threads(benchmark::State& state) {
    timeOneSample(state, lattice(1000000), int(state.range(0)));
}

} // namespace

BENCHMARK(Build)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Samples)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({4000000, 1})
    ->Args({1000000, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OneThread)->Arg(10000)->Arg(100000)->Arg(250000)->Arg(1000000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Threads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
