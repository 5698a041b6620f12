// Builder throughput and memory: objects built per second for a wide and two deep scripts
// with a renderer that only counts (and the wide one into a scene), heap allocations per object (a
// counting global operator new), the million-box build against Context Free's cfdg drawing a
// million squares in the same run, and the memory a pending rule costs: its size, and the peak heap
// and resident growth of builds that end holding a million, or the default bound of, rules.

#include "base/logging/Logging.h"
#include "engine/build/Builder.h"
#include "engine/build/ObjectCounter.h"
#include "engine/build/PendingRule.h"
#include "engine/build/SceneRecorder.h"
#include "engine/rules/RuleCollection.h"

#include "../tests/support/Pipeline.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>

using namespace Tesserin::Engine;

// Every heap allocation made through operator new is counted, with the live and peak bytes,
// so a benchmark can report allocations per state and the heap a build holds at its widest.
namespace {
std::atomic<long long> allocations{0};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto bytes = static_cast<long long>(malloc_usable_size(p));
    const long long live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (live > peakBytes.load(std::memory_order_relaxed))
        peakBytes.store(live, std::memory_order_relaxed);
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    if (p)
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

void silenceLog() {
    static bool done = false;
    if (!done)
        Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
    done = true;
}

// Builds `script` once per iteration and reports objects per second, and heap allocations
// per object (each object here is one scheduled state).
void runBuild(benchmark::State& state, const char* script) {
    silenceLog();
    auto rules = parseScript(QString::fromLatin1(script));
    long long objects = 0;
    long long allocated = 0;
    for (auto _ : state) {
        ObjectCounter renderer;
        Builder builder(&renderer, rules.get());
        const long long before = allocations.load();
        builder.build();
        allocated += allocations.load() - before;
        objects += builder.objectCount();
        benchmark::DoNotOptimize(renderer.count());
    }
    state.SetItemsProcessed(objects);
    state.counters["objects"] = double(objects) / double(state.iterations());
    state.counters["allocs_per_object"] = double(allocated) / double(objects);
}

const char* const millionBoxes = "set maxobjects 2000000 1000 * { x 1 } 1000 * { y 1 } box";

// One million boxes from two nested loops: one action fills the generation.
void BM_WideLoops(benchmark::State& state) {
    runBuild(state, millionBoxes);
}
BENCHMARK(BM_WideLoops)->Unit(benchmark::kMillisecond);

// The million boxes recorded into a fresh scene each time, as a picture or the view keeps
// them: the builder and the scene's records (their arrays growing and faulted in).
void BM_WideLoopsIntoScene(benchmark::State& state) {
    silenceLog();
    auto rules = parseScript(QString::fromLatin1(millionBoxes));
    for (auto _ : state) {
        Tesserin::Scene::Scene scene;
        SceneRecorder recorder(&scene);
        Builder builder(&recorder, rules.get());
        recorder.begin();
        builder.build();
        benchmark::DoNotOptimize(scene.count());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_WideLoopsIntoScene)->Unit(benchmark::kMillisecond);

// The same million boxes against cfdg expanding a million squares into a 100 x 100 PNG,
// both timed here (wall-clock, best of three, cfdg including its start-up), and the ratio
// of the two. Skipped when cfdg is not installed (Debian package contextfree).
void BM_WideLoopsAgainstCfdg(benchmark::State& state) {
    silenceLog();
    const QString cfdg = QStandardPaths::findExecutable(QStringLiteral("cfdg"));
    if (cfdg.isEmpty()) {
        state.SkipWithError("cfdg not found: install the contextfree package to compare");
        return;
    }
    QTemporaryDir dir;
    QFile grammar(dir.filePath(QStringLiteral("squares.cfdg")));
    if (!dir.isValid() || !grammar.open(QIODevice::WriteOnly) ||
        grammar.write("startshape Grid\n"
                      "shape Grid { loop 1000 [x 1] Row [] }\n"
                      "shape Row { loop 1000 [y 1] SQUARE [] }\n") < 0) {
        state.SkipWithError("cannot write the cfdg grammar");
        return;
    }
    grammar.close();
    const QByteArray command =
        "'" + QFile::encodeName(cfdg) + "' -q -s 100 '" + QFile::encodeName(grammar.fileName()) +
        "' '" + QFile::encodeName(dir.filePath(QStringLiteral("out.png"))) + "' >/dev/null 2>&1";
    auto rules = parseScript(QString::fromLatin1(millionBoxes));
    double cfdgSeconds = 1e9, ownSeconds = 1e9;
    qint64 objects = 0;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (std::system(command.constData()) != 0) {
                state.SkipWithError("cfdg failed");
                return;
            }
            cfdgSeconds = std::min(cfdgSeconds, timer.nsecsElapsed() / 1e9);

            ObjectCounter renderer;
            Builder builder(&renderer, rules.get());
            timer.start();
            builder.build();
            ownSeconds = std::min(ownSeconds, timer.nsecsElapsed() / 1e9);
            objects = builder.objectCount();
        }
    }
    state.counters["objects"] = double(objects);
    state.counters["cfdg_s"] = cfdgSeconds;
    state.counters["tesserin_s"] = ownSeconds;
    state.counters["ratio"] = ownSeconds / cfdgSeconds;
}
BENCHMARK(BM_WideLoopsAgainstCfdg)->Iterations(1)->Unit(benchmark::kMillisecond);

// A chain 100000 generations deep under a depth limit: every application rewrites the
// rule's depth counter, and every generation holds two rules.
void BM_DeepChain(benchmark::State& state) {
    runBuild(state, "set maxdepth 200000 set maxobjects 200000 "
                    "rule r md 100000 { box { x 1 rz 1 } r } r");
}
BENCHMARK(BM_DeepChain)->Unit(benchmark::kMillisecond);

// A binary tree 19 levels deep under a depth limit (about 500000 boxes), breadth first.
void BM_DepthLimitedTree(benchmark::State& state) {
    runBuild(state, "set maxobjects 2000000 rule r md 19 { box 2 * { x 1 s 0.9 } r } r");
}
BENCHMARK(BM_DepthLimitedTree)->Unit(benchmark::kMillisecond);

using PeakMemory::resetPeak;
using PeakMemory::statusKiB;

// Peak growth of one build, per pending rule it leaves: of the heap (operator new, exact)
// and of the resident set (after handing freed memory back, so earlier runs do not hide it).
// `bound` < 0 keeps the builder's default bound.
void runMemory(benchmark::State& state, const char* script, qsizetype bound) {
    silenceLog();
    auto rules = parseScript(QString::fromLatin1(script));
    double heapPerRule = 0, rssPerRule = 0, heapMiB = 0, rssMiB = 0, left = 0;
    for (auto _ : state) {
        ObjectCounter renderer;
        Builder builder(&renderer, rules.get());
        if (bound >= 0)
            builder.setMaxPendingRules(bound);
        malloc_trim(0);
        if (!resetPeak())
            state.SkipWithError("cannot reset the peak resident set");
        const long long rssBase = statusKiB("VmRSS");
        const long long heapBase = liveBytes.load();
        peakBytes.store(heapBase);
        builder.build();
        const long long rssPeak = statusKiB("VmHWM");
        left = double(builder.pendingRuleCount());
        heapMiB = double(peakBytes.load() - heapBase) / (1024.0 * 1024.0);
        rssMiB = double(rssPeak - rssBase) / 1024.0;
        heapPerRule = left > 0 ? double(peakBytes.load() - heapBase) / left : 0;
        rssPerRule = left > 0 ? double(rssPeak - rssBase) * 1024.0 / left : 0;
    }
    state.counters["sizeof_PendingRule"] = double(sizeof(PendingRule));
    state.counters["pending_left"] = left;
    state.counters["heap_peak_MiB"] = heapMiB;
    state.counters["rss_peak_MiB"] = rssMiB;
    state.counters["heap_bytes_per_left"] = heapPerRule;
    state.counters["rss_bytes_per_left"] = rssPerRule;
}

// The million-box build itself: what it holds beyond the process at its widest.
void BM_MemoryWideLoops(benchmark::State& state) {
    runMemory(state, millionBoxes, -1);
}
BENCHMARK(BM_MemoryWideLoops)->Iterations(1)->Unit(benchmark::kMillisecond);

// One action schedules a million states and the build stops: one list of a million.
void BM_MemoryOneList(benchmark::State& state) {
    runMemory(state, "set maxdepth 1 1000000 * { x 1 } box", -1);
}
BENCHMARK(BM_MemoryOneList)->Iterations(1)->Unit(benchmark::kMillisecond);

// The doubling script runs into the default bound: both lists full at the end.
void BM_MemoryDoublingDefaultBound(benchmark::State& state) {
    runMemory(state, "rule r { 2 * { x 1 } r } r", -1);
}
BENCHMARK(BM_MemoryDoublingDefaultBound)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with a depth limit, so every application writes its own depth-counter map.
void BM_MemoryDoublingWithDepthCounters(benchmark::State& state) {
    runMemory(state, "rule r md 40 { 2 * { x 1 } r } r", -1);
}
BENCHMARK(BM_MemoryDoublingWithDepthCounters)->Iterations(1)->Unit(benchmark::kMillisecond);

// The worst sharing: every scheduled state carries a map of its own, with two counters.
void BM_MemoryOwnDepthMaps(benchmark::State& state) {
    runMemory(state, "rule r md 60 { q q } rule q md 60 { r } r", -1);
}
BENCHMARK(BM_MemoryOwnDepthMaps)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
