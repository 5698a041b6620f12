// Throughput of the script front end in bytes of script per second, on generated scripts
// that use every kind of statement. Runs of different sizes show whether the cost stays
// linear in the script's length. "manyRules" has one short body per rule, so it includes
// the rule collection's merging by name; "longBodies" spreads the same amount of text over
// 100 rules and so measures the tokenizer and the parser alone.

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/language/ParseScript.h"
#include "engine/language/Tokenizer.h"
#include "engine/rules/RuleCollection.h"

#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Tesserin::Engine::Language;

namespace {

QString generateScript(int rules, int bodyRepeats) {
    QString script;
    script += QStringLiteral("/* generated benchmark script */\n"
                             "set maxdepth 400\nset background #fff\n"
                             "set translation [0 0 -20]\nr0\n");
    for (int i = 0; i < rules; ++i) {
        const QString n = QString::number(i);
        const QString next = QString::number((i + 1) % rules);
        script += QStringLiteral("rule r") + n + QStringLiteral(" md 10 > r") + next +
                  QStringLiteral(" w 1/2 {\n");
        for (int k = 0; k < bodyRepeats; ++k)
            script += QStringLiteral("  { x 1 ry 30 s 0.95 hue 10 sat 0.9 } r") + next +
                      QStringLiteral("\n"
                                     "  3 * { z 1.5 rx -45 } 2 * { s 1 2 3 color #f80 } box::shiny"
                                     " // a line comment\n"
                                     "  { matrix 1 0 0 0 1 0 0 0 1 fx a 0.5 } sphere\n"
                                     "  set seed ") +
                      n + QStringLiteral("\n");
        script += QStringLiteral("}\n");
    }
    return script;
}

void silenceLogging() {
    Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
}

// Argument: the number of rules of the "manyRules" script; the "longBodies" script of the
// same size has 100 rules.
QString scriptFor(const benchmark::State& state, bool longBodies) {
    const int rules = int(state.range(0));
    return longBodies ? generateScript(100, rules / 100) : generateScript(rules, 1);
}

void tokenize(benchmark::State& state) {
    const QString script = scriptFor(state, false);
    for (auto _ : state) {
        Tokenizer tokenizer(script);
        tokenizer.checkRest();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * script.toUtf8().size());
}

void tokenizeAndParse(benchmark::State& state, bool longBodies) {
    silenceLogging();
    const QString script = scriptFor(state, longBodies);
    for (auto _ : state) {
        std::unique_ptr<Tesserin::Engine::RuleCollection> rules = parseScript(script);
        benchmark::DoNotOptimize(rules.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * script.toUtf8().size());
}

// A script of about `megabytes` MB of one kind, for the speed and memory of whole runs.
QString largeScript(const QString& kind, int megabytes) {
    const qsizetype size = qsizetype(megabytes) * 1000 * 1000;
    QString script;
    script.reserve(size + 1000);
    if (kind == QLatin1String("typical")) {
        // The mixed script above, in rules of a few bodies each.
        return generateScript(megabytes * 1300, 4);
    }
    if (kind == QLatin1String("definedTwice")) {
        // Every name defined twice, so that each second definition merges.
        for (int i = 0; script.size() < size; ++i) {
            const QString n = QString::number(i);
            script += QStringLiteral("rule name") + n + QStringLiteral(" { box { x 1 } dot }\n");
            script += QStringLiteral("rule name") + n + QStringLiteral(" { sphere }\n");
        }
        return script;
    }
    // "braces": nothing but "{}", which fails at the third symbol; the rest is still read
    // for a bad token.
    while (script.size() < size)
        script += QStringLiteral("{}");
    return script;
}

// Seconds and MB/s of the whole front end on a large script, and the peak growth of the
// resident set over the script text itself, as a multiple of the script's size.
void frontEnd(benchmark::State& state, const char* kind) {
    silenceLogging();
    const QString script = largeScript(QLatin1String(kind), int(state.range(0)));
    const double bytes = double(script.toUtf8().size());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long base = PeakMemory::startMeasure();
        state.ResumeTiming();
        std::unique_ptr<Tesserin::Engine::RuleCollection> rules;
        try {
            rules = parseScript(script);
        } catch (const Tesserin::Base::Exceptions::Exception&) {
        }
        // Releasing the rules is the build's business, not the front end's.
        state.PauseTiming();
        if (base >= 0)
            peak = std::max(peak, PeakMemory::peakGrowth(base));
        rules.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes));
    state.counters["script_MB"] = bytes / 1e6;
    state.counters["peak_x_script"] = peak / bytes;
}

// The tokenizer alone on the large script of frontEnd: its share of the whole front end.
void tokenizeLarge(benchmark::State& state, const char* kind) {
    const QString script = largeScript(QLatin1String(kind), int(state.range(0)));
    for (auto _ : state) {
        Tokenizer tokenizer(script);
        try {
            tokenizer.checkRest();
        } catch (const Tesserin::Base::Exceptions::Exception&) {
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * script.toUtf8().size());
}

} // namespace

BENCHMARK_CAPTURE(tokenizeLarge, typical, "typical")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeLarge, definedTwice, "definedTwice")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frontEnd, typical, "typical")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frontEnd, definedTwice, "definedTwice")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frontEnd, braces, "braces")->Arg(10)->Unit(benchmark::kMillisecond);

BENCHMARK(tokenize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndParse, manyRules, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndParse, longBodies, true)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
