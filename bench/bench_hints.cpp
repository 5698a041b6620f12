// The "did you mean" hint for an unknown name among rule names of the same length that
// differ from it in one letter: at the end ("twinAtEnd"), where the shared start is set
// aside at once, and at both ends ("twinAtBothEnds"), where the whole name goes through the
// edit table. Both should grow linearly with the names' length.

#include "engine/rules/ScriptHints.h"

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State& state, const QString& name, const QStringList& candidates) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Tesserin::Engine::Hints::closestName(name, candidates));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}

void twinAtEnd(benchmark::State& state) {
    const QString stem(qsizetype(state.range(0)), QLatin1Char('a'));
    run(state, stem + QLatin1Char('b'), {stem + QLatin1Char('c')});
}

void twinAtBothEnds(benchmark::State& state) {
    const QString stem(qsizetype(state.range(0)), QLatin1Char('a'));
    run(state, QLatin1Char('x') + stem + QLatin1Char('b'),
        {QLatin1Char('y') + stem + QLatin1Char('c')});
}

} // namespace

BENCHMARK(twinAtEnd)->RangeMultiplier(10)->Range(1000, 1'000'000)->Complexity();
BENCHMARK(twinAtBothEnds)->RangeMultiplier(10)->Range(1000, 1'000'000)->Complexity();

BENCHMARK_MAIN();
